// What the kernel frames build alike: option-menu items that run a command
// of the active window's view and take its states as their popup opens,
// the tool-bar button labels from the items' prompts, tool-bar buttons tied
// to the frame's view, and a one-line bar of labelled read-only fields.
#pragma once

#include "host/frame/app/vqb_core_app.h"

#include <QAction>
#include <QMdiArea>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class QLineEdit;
class QMenu;
class QWidget;

namespace qel::rtos {

struct TraceMenuItem {
    std::uint32_t id;
    const char* text;
    const char* prompt;  // the status line, then the tool tip
};

struct TraceItemState {
    bool enabled = false;
    bool checked = false;
    bool checkable = false;
};

// The popup's items run `run` with their id; their states come from
// `state` each time the popup opens.
void addTraceMenuItems(QMenu* popup, std::initializer_list<TraceMenuItem> items,
                       const std::function<void(std::uint32_t)>& run,
                       const std::function<TraceItemState(std::uint32_t)>& state);
// A menu bar whose one popup "&Option" holds the font item, then each
// group of items after a separator.
QMenu* makeTraceOptionMenu(const TraceMenuItem& font,
                           std::initializer_list<std::initializer_list<TraceMenuItem>> groups,
                           const std::function<void(std::uint32_t)>& run,
                           const std::function<TraceItemState(std::uint32_t)>& state);
// The tool tip of each item (the prompt's second line), for the buttons.
std::vector<std::pair<std::uint32_t, QString>> buttonTexts(std::initializer_list<TraceMenuItem> items);

// The view of the active window when that window is a Frame.
template <class Frame, class View>
View* activeFrameView() {
    QMdiArea* area = vqbApp().GetMDIClient();
    auto* frame = area ? qobject_cast<Frame*>(area->activeSubWindow()) : nullptr;
    return frame ? qobject_cast<View*>(frame->View()) : nullptr;
}

void showItemState(QAction* action, const TraceItemState& state);

// The frame's own tool-bar actions whose id `wanted` takes run the view's
// command and show stateOf(view, id) each time the view's command states
// change; the view then tells its states at once.
template <class View, class Wanted, class StateOf>
void connectToolBarToView(QWidget& frame, View* view, Wanted wanted, StateOf stateOf) {
    for (QAction* action : frame.findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (!wanted(id) || action->parent() != &frame) continue;
        QObject::connect(action, &QAction::triggered, view, [view, id] { view->OnCommand(id); });
        QObject::connect(view, &View::CommandStatesChanged, action,
                         [view, action, id, stateOf] { showItemState(action, stateOf(view, id)); });
    }
    emit view->CommandStatesChanged();
}

struct BarField {
    const char* label;
    int id;  // the field's object name
};
// A hidden bar of fields, each after its label; the fields by id.
QWidget* makeFieldBar(const char* name, std::initializer_list<BarField> fields, std::map<int, QLineEdit*>& edits);
QLineEdit* findField(const std::map<int, QLineEdit*>& edits, int id);
// The kernel trace's start and end mark times and the time between them,
// in three fields of a bar from firstId on.
void showMarkTimes(std::map<int, QLineEdit*>& edits, int firstId);

}  // namespace qel::rtos
