// The call stack window's view: the model's lines in the list box; a
// double click or Jump makes a line's frame the shared one.
#pragma once

#include "host/datawin/callstack/call_stack_model.h"
#include "host/frame/views/list_box_view.h"
#include "platform/portable_types.h"

#include <QString>

#include <memory>

class CVqbCoreWnd;

class QEL_EXPORT CCallStackView : public CListBoxView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCmdFont = 42000;
    static constexpr std::uint32_t kCmdJump = 42600;
    static constexpr std::uint32_t kCmdNewWindow = 42601;

    Q_INVOKABLE explicit CCallStackView(QWidget* parent = nullptr);
    ~CCallStackView() override;

    static CCallStackView* Current();
    qel::host::CallStackModel& Model() { return *model_; }

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnDblClkItem(int index) override;
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    bool Enabled(std::uint32_t id) const;

protected:
    // The frame's close: the font is written while the frame is whole.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill();
    void ApplyFont(const qel::FontDescription& description);
    void SaveOnClose();
    // New window: the selected line's address in a new source window.
    void ShowInNewSourceWindow();

    std::unique_ptr<qel::host::CallStackModel> model_;
    qel::FontDescription fontDescription_{};
    bool saved_ = false;
    QString section_;
    QString key_;
};
