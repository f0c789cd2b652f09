// The command plumbing the task trace and task analysis windows share: the
// "&Option" popup whose items go to the active window's view and take its
// states as they open, and the frame's tool buttons tied to its view.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

class CVqbCoreWnd;
class QMenu;

namespace qel::rtos {

struct TaskCommandState {
    bool enabled = true;
    bool checked = false;
};

// What a view of the two windows answers to its commands.
class TaskCommandTarget {
public:
    virtual ~TaskCommandTarget() = default;
    virtual void OnCommand(std::uint32_t id) = 0;
    virtual TaskCommandState CommandState(std::uint32_t id) = 0;
};

struct TaskMenuItem {
    std::uint32_t id = 0;  // 0: a separator
    const char* text = "";
    const char* prompt = "";  // status line, then the tool tip after "\n"
    bool checkable = false;
};

// A menu bar whose one popup "&Option" holds the items.
QMenu* makeTaskOptionMenu(std::span<const TaskMenuItem> items);
// The tool tip of an item's prompt.
QString taskButtonText(const char* prompt);
// Ties the frame's tool buttons to the view and shows its states on them.
void connectTaskToolBar(CVqbCoreWnd* frame, TaskCommandTarget* view);
void refreshTaskToolBar(CVqbCoreWnd* frame, TaskCommandTarget* view);

}  // namespace qel::rtos
