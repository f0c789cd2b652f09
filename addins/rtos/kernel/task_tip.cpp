/*
 * Maps the pointer to a task reference and shows that task's details in a TipWindow. Hot spots
 * arrive with character positions, and LayoutHotSpots must give them pixel rectangles before
 * HitTest can find them. OnMouseMove then joins hit testing, line building and the popup.
 */
#include "addins/rtos/kernel/task_tip.h"

#include "addins/rtos/kernel/task_item.h"

namespace qel::rtos {

void TaskTip::Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks) {
    document_ = document;
    info_ = info;
    tasks_ = tasks;
}

void TaskTip::LayoutHotSpots(int textLeft, int topRow, int charWidth, int lineHeight) {
    for (WaitQueueEntry& e : spots_) {
        e.top = (static_cast<int>(e.objectNumber) - topRow) * lineHeight;
        e.bottom = e.top + lineHeight;
        e.left = textLeft + static_cast<int>(e.startColumn) * charWidth;
        e.right = e.left + static_cast<int>(e.length) * charWidth;
    }
}

std::optional<std::uint32_t> TaskTip::HitTest(int x, int y) const {
    for (const WaitQueueEntry& e : spots_) {
        // Right and bottom edges are excluded, so adjoining spots never both hold a pixel.
        if (e.left <= x && x < e.right && e.top <= y && y < e.bottom) return e.taskId;
    }
    return std::nullopt;
}

std::vector<std::string> TaskTip::BuildLines(std::uint32_t task) const {
    if (!tasks_ || !info_ || task < 1 || task > info_->count(KnCount::Tasks)) return {};
    const int row = static_cast<int>(task) - 1;
    std::vector<std::string> lines{format("ID=D'%3u ", task) + tasks_->GetName(row),
                                   "Pri: " + tasks_->GetPriority(row), "Status: " + tasks_->GetStatus(row),
                                   "wup_count: " + tasks_->GetWakeupCount(row)};
    const TaskWaitInfo wait = tasks_->GetWaitInfo(row);
    // Dashes mark a text that does not apply to the task's state, and its line is left out.
    if (!wait.timeout.starts_with("----")) lines.push_back("timeout: " + wait.timeout);
    if (!wait.pattern.starts_with("----")) {
        lines.push_back("wait flg_ptn: " + wait.pattern);
        lines.push_back("wait flg_mode: " + wait.mode);
    }
    return lines;
}

bool TaskTip::OnMouseMove(TipWindow& window, int x, int y, int columnLeft, int columnRight) {
    if (columnLeft < x && x < columnRight) {
        if (const auto task = HitTest(x, y)) {
            const std::vector<std::string> lines = BuildLines(*task);
            // An empty list, as for a task number out of range, or a failed show falls through to
            // the hide below, so no tip of an earlier task remains.
            if (!lines.empty() && window.show(x, y, lines, kTipColour)) return true;
        }
    }
    if (window.shown()) window.hide();
    return false;
}

}  // namespace qel::rtos
