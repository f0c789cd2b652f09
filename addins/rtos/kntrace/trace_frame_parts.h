// What the kernel trace frame and the kernel analysis frame build alike:
// option-menu items that run a command of the active window's view and
// take its states as their popup opens, the tool-bar button labels from
// the items' prompts, and a one-line bar of labelled read-only fields.
#pragma once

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
// The tool tip of each item (the prompt's second line), for the buttons.
std::vector<std::pair<std::uint32_t, QString>> buttonTexts(std::initializer_list<TraceMenuItem> items);

struct BarField {
    const char* label;
    int id;  // the field's object name
};
// A hidden bar of fields, each after its label; the fields by id.
QWidget* makeFieldBar(const char* name, std::initializer_list<BarField> fields, std::map<int, QLineEdit*>& edits);

}  // namespace qel::rtos
