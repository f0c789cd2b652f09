// What the dump and memory views share about their place among the
// windows: the open views of one kind and the one the menu's commands go
// to, the frame a view sits in, bringing that frame forward, asking before
// memory is changed, the opening address dialog, and the menu items and
// tool buttons that follow a view's command states.
#pragma once

#include "host/datawin/memaccess/memory_view_basics.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <QAction>
#include <QFont>
#include <QMdiSubWindow>
#include <QMenu>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CCoreView;
class CVqbCoreWnd;
class QEvent;
class QWidget;

namespace qel::host {

// The document's hint that a program was loaded: its symbols name the
// addresses anew.
inline constexpr long kProgramLoadedHint = 1010;

// A command's menu state: enabled, checked and its text (empty: keep).
struct ViewCommandState {
    bool enabled = true;
    bool checked = false;
    QString text;
};

// The open views of one window kind.
class OpenViews {
public:
    void add(QWidget* view);
    void remove(QWidget* view);
    // The view was activated: it takes the commands while no frame of the
    // kind is the active MDI child.
    void activated(QWidget* view) { lastActive_ = view; }
    // The view in the active MDI child, else the last one activated; null
    // while none is open.
    QWidget* current() const;
    // The view's frame is made: the view hears the frame's events and takes
    // the commands when the frame activates; a frame without a saved size
    // takes the view's size hint. The view becomes the last one activated.
    void placed(QWidget* view, CVqbCoreWnd* frame);

private:
    std::vector<QWidget*> views_;
    QWidget* lastActive_ = nullptr;
};

// The width of a digit and the height of a line in the font: every cell
// of a memory view is counted in such characters.
struct CellMetrics {
    int charWidth = 8;
    int lineHeight = 16;
};
CellMetrics cellMetrics(const QFont& font);

// What an event of the view's frame, seen through its event filter, asks.
enum class FrameEvent { None, Closing, Restored };
FrameEvent frameEvent(const QWidget* view, const QObject* watched, const QEvent* event);

// The scroll a scroll bar's action or a key asks for; none for others.
std::optional<ViewScroll> scrollOfBarAction(int action);
std::optional<ViewScroll> scrollOfKey(int key);

// The frame a view sits in; null before it is placed.
CVqbCoreWnd* enclosingFrame(const QWidget* view);
bool frameMinimised(const QWidget* view);
// Makes the view's frame the active MDI child and its main window active.
void activateFrame(QWidget* view);
// "The content of the memory will be changed. Are you sure?" with the
// view's frame brought forward; true for Yes.
bool askMemoryChange(QWidget* view);
// The opening dialog of a memory view: the address dialog with a length
// choice and no Cancel; none when it was not accepted.
std::optional<ViewChoice> askOpeningAddress(QWidget* parent, const DialogErrors& errors, std::uint32_t address,
                                            int length);
// The "Move" dialog preset with the selection; start, end and destination
// when accepted.
struct MoveChoice {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t destination = 0;
};
std::optional<MoveChoice> askMemoryMove(QWidget* parent, const DialogErrors& errors, std::uint32_t start,
                                        std::uint32_t end);
// The command's text in the main window's "&Option" popup, else fallback.
QString optionMenuText(const CCoreView& view, std::uint32_t id, const char* fallback);

// A context-menu item that runs the view's command and shows its state.
template <class View>
QAction* addCommandItem(QMenu* into, View* view, std::uint32_t id, const QString& text) {
    QAction* action = into->addAction(text);
    action->setData(id);
    const ViewCommandState state = view->UpdateCommand(id);
    action->setEnabled(state.enabled);
    action->setCheckable(state.checked);
    action->setChecked(state.checked);
    QObject::connect(action, &QAction::triggered, view, [view, id] { view->OnCommand(id); });
    return action;
}

// The frame's tool buttons for the commands first..last run the view's
// commands and follow its states whenever it says they changed, and after
// each press: a press on a checked button unchecks it, though the command
// changes nothing.
template <class View>
void followToolButtons(QMdiSubWindow* frame, View* view, std::uint32_t first, std::uint32_t last) {
    std::vector<QAction*> buttons;
    for (QAction* action : frame->template findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (id >= first && id <= last) buttons.push_back(action);
    }
    auto follow = [view, buttons] {
        for (QAction* action : buttons) {
            const ViewCommandState state = view->UpdateCommand(action->data().toUInt());
            action->setEnabled(state.enabled);
            action->setCheckable(true);
            action->setChecked(state.checked);
        }
    };
    for (QAction* action : buttons) {
        QObject::connect(action, &QAction::triggered, view, [view, follow, id = action->data().toUInt()] {
            view->OnCommand(id);
            follow();
        });
    }
    QObject::connect(view, &View::CommandStatesChanged, frame, follow);
    follow();
}

}  // namespace qel::host
