// The kernel-state window's frame: its kind name, title, option menu and
// tool bar, and three one-line status bars at its top, of which the view's
// mode shows at most one.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <QString>

class QLineEdit;
class QMenu;
class QWidget;

class CKnWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKnWnd(QWidget* parent = nullptr);
    ~CKnWnd() override;

    // The menu whose "&Option" popup the window merges into the main menu.
    static QMenu* OptionMenu();

    // The view's mode and whether its bar is wanted; the bars then show as
    // the mode asks (modes without a bar, and 9 and above, show none).
    void SetViewMode(int mode, int shown);
    void ShowRunBar();
    void HideRunBar();
    void ShowAlhBar();
    void HideAlhBar();
    void ShowPriBar();
    void HidePriBar();
    void SetRunTaskText(const QString& text);
    void SetRemainHandlerText(const QString& text);
    void SetPriRunTaskText(const QString& text);
    void SetPriorityCountText(const QString& text);

    QWidget* RunBar() const { return runBar_; }
    QWidget* AlhBar() const { return alhBar_; }
    QWidget* PriBar() const { return priBar_; }

    // Sends the tool bar's buttons to this window's view.
    void ConnectToolBar();

private:
    int viewMode_ = 9;
    int barShown_ = 0;
    QWidget* runBar_ = nullptr;
    QWidget* alhBar_ = nullptr;
    QWidget* priBar_ = nullptr;
    QLineEdit* runTask_ = nullptr;
    QLineEdit* remainHandler_ = nullptr;
    QLineEdit* priRunTask_ = nullptr;
    QLineEdit* priorityCount_ = nullptr;
};
