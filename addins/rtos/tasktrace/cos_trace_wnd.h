// The task trace window's frame: its kind name and title, the option menu,
// the tool bar of mark, zoom, trace-mode and recording buttons, and the
// dialog bar at its top (indicator, marks and their distance, scale, grid,
// area), shown while the task trace has data.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <QString>

#include <array>
#include <string>

class QLineEdit;
class QMenu;

class COSTraceWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit COSTraceWnd(QWidget* parent = nullptr);
    ~COSTraceWnd() override;

    static QMenu* OptionMenu();

    void ShowDialogBar(bool shown);
    // Indicator, start, end, end - start, scale, grid, area.
    void SetDialogBarTexts(const std::array<std::string, 7>& texts);
    QWidget* DialogBar() const { return bar_; }
    // The Close command of the window's system menu; greyed while the
    // target runs.
    void EnableClose(bool enabled);
    bool CloseEnabled() const;

private:
    QWidget* bar_ = nullptr;
    std::array<QLineEdit*, 7> fields_{};
};
