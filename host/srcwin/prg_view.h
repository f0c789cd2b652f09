// The program window's view: a source view that follows the program
// counter after every stop, step, reset and load, shows the start-up
// symbol after a load and the lines the core asks for.
#pragma once

#include "host/srcwin/program_view_model.h"
#include "host/srcwin/src_view.h"

#include <memory>

namespace qel::host {
class CMainFrame;
}

class QEL_EXPORT CPrgView : public CSrcView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CPrgView(QWidget* parent = nullptr);
    ~CPrgView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void SetDispMode(long mode) override;
    // Steps go by source lines exactly while this view shows source, also
    // after a move fell back to mixed or disassembly mode.
    void DispModeSet(long mode) override;
    // Writes this view's layout as the start layout of all source views.
    void SetLayout() override;
    // The mode commands also record the mode chosen.
    void OnCommand(std::uint32_t id) override;

    qel::srcwin::ProgramViewModel& Program();

private:
    qel::host::CMainFrame* mainFrame() const;

    std::unique_ptr<qel::srcwin::ProgramViewModel> program_;
    qel::srcwin::SourceViewModel* programOf_ = nullptr;
};
