// The kernel trace window's frame: its kind name, title, option menu 703
// and tool bar, and the one-line status bar at its top with the marks'
// times, the indicator, the scale, the grid time and the trace mode the
// shown trace was read with. Its Close can be greyed while the target
// runs; the window then refuses to close.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <map>

class QLineEdit;
class QMenu;
class QWidget;

class CKNTraceWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKNTraceWnd(QWidget* parent = nullptr);
    ~CKNTraceWnd() override;

    static QMenu* OptionMenu();

    void ShowMarkBar();
    void HideMarkBar();
    void SetMarkTexts();
    void SetIndicatorText();
    void SetScaleText(double scale);
    void SetGridText(double grid);
    void SetAreaText(int mode);
    QWidget* StatusBar() const { return statusBar_; }
    QLineEdit* Field(int id) const;

    // Greys or enables Close in the window's system menu.
    void EnableClose(bool enabled);
    bool CloseEnabled() const { return closeEnabled_; }

    // Sends the tool bar's buttons to this window's view and keeps their
    // states with it.
    void ConnectToolBar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* statusBar_ = nullptr;
    std::map<int, QLineEdit*> fields_;
    bool closeEnabled_ = true;
};
