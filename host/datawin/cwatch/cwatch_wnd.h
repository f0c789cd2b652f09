// The frames and views of the C watch, global, file-local and local
// windows. The views only fix the kind; the frames give each kind its
// name, title, "&Option" menu, tool bar and, but for the C watch, the name
// bar above the rows.
#pragma once

#include "host/datawin/cwatch/cwatch_core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/portable_types.h"

class QLabel;
class QMenu;

namespace qel::host {
// The window-kind name: the settings' section and key base.
QEL_EXPORT const char* cwatchKindName(int kind);
}  // namespace qel::host

class QEL_EXPORT CCwatchFrame : public CVqbCoreWnd {
    Q_OBJECT
public:
    int Kind() const { return kind_; }
    // Connects the tool bar, the menu states and the name bar to the view.
    void Attach(CCwatchCoreView* view);
    // The name bar's panes; none for the C watch.
    QLabel* NamePane(int pane) const;
    // The commands the target does not offer leave the kinds' menus.
    static void TrimWindowMenus();
    static QMenu* WindowMenu(int kind);

protected:
    CCwatchFrame(int kind, QWidget* parent);

private:
    void ShowPanes(CCwatchCoreView* view);
    int kind_;
    QWidget* nameBar_ = nullptr;
    QLabel* panes_[4] = {};
};

class QEL_EXPORT CCwatchWnd : public CCwatchFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCwatchWnd(QWidget* parent = nullptr);
};
class QEL_EXPORT CGlobalWnd : public CCwatchFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGlobalWnd(QWidget* parent = nullptr);
};
class QEL_EXPORT CFlocalWnd : public CCwatchFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFlocalWnd(QWidget* parent = nullptr);
};
class QEL_EXPORT CLocalWnd : public CCwatchFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CLocalWnd(QWidget* parent = nullptr);
};

class QEL_EXPORT CCwatchView : public CCwatchCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CCwatchView(QWidget* parent = nullptr);
};
class QEL_EXPORT CGlobalView : public CCwatchCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CGlobalView(QWidget* parent = nullptr);
};
class QEL_EXPORT CFlocalView : public CCwatchCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CFlocalView(QWidget* parent = nullptr);
};
class QEL_EXPORT CLocalView : public CCwatchCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CLocalView(QWidget* parent = nullptr);
};

// The C watch's entry points for other windows: the C watch opens first
// where none is; 1 added, 0 not (the error shown).
QEL_EXPORT int AddCWatch(const QString& text);
QEL_EXPORT int AddCWatchPointer(const QString& text);
