/*
 * Keeps a row range and a top row over one kernel snapshot, and builds width-limited texts for
 * queues of tasks. Init supplies the snapshot; UpdateRows then takes the count from the derived
 * class, and ResetLastRow works from that count, so it has to run afterwards. While the snapshot
 * is invalid, updates, resets and scrolling change nothing and the getters leave their output
 * untouched. queueText follows a queue through the snapshot's link table and marks the snapshot
 * corrupt when the links do not close.
 */
#include "addins/rtos/kernel/kernel_object_item.h"

#include "addins/rtos/kernel/task_item.h"
#include "addins/rtos/kernel/task_tip.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qel::rtos {

std::string format(const char* pattern, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length the whole text would need, which can exceed the buffer; the
    // minimum cuts it to 511 characters.
    return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

void KernelObjectItem::Init(CVqbDoc* document, KernelInfo* info) {
    document_ = document;
    info_ = info;
}

void KernelObjectItem::UpdateRows() {
    if (!valid()) return;
    count_ = countRows();
}

void KernelObjectItem::ResetFirstRow() {
    if (valid()) first_ = 0;
}

void KernelObjectItem::ResetLastRow() {
    if (valid()) last_ = count_ > 0 ? count_ - 1 : 0;
}

int KernelObjectItem::GetRowCount(int* out) const {
    if (!valid()) return 0;
    *out = count_;
    return 1;
}

int KernelObjectItem::GetFirstRow(int* out) const {
    if (!valid()) return 0;
    *out = first_;
    return 1;
}

int KernelObjectItem::GetLastRow(int* out) const {
    if (!valid()) return 0;
    *out = last_;
    return 1;
}

int KernelObjectItem::GetTopRow(int* out) const {
    if (!valid()) return 0;
    *out = top_;
    return 1;
}

int KernelObjectItem::ScrollRows(int visibleRows, int delta) {
    if (!valid() || delta == 0) return 0;
    if (delta < 0) {
        // Rows still hidden below the window: with last row 19, top row 5 and 10 visible lines it
        // is 5, so a delta of -8 becomes -5 and the top row stops at 10.
        const int room = last_ - top_ + 1 - visibleRows;
        if (room <= 0) delta = 0;
        else if (-delta > room) delta = -room;
    } else {
        const int room = top_ - first_;
        if (room <= 0) delta = 0;
        else if (delta > room) delta = room;
    }
    const int newTop = top_ - delta;
    SetTopRow(newTop < first_ ? first_ : newTop > last_ ? last_ : newTop);
    return delta;
}

int KernelObjectItem::objectOf(int row) const {
    if (!hasRowList()) return row;
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? rows_[static_cast<std::size_t>(row)] : 0;
}

std::string queueText(KernelInfo& info, const TaskItem& tasks, TaskTip* tip, std::uint32_t head, KnTable links,
                      std::uint32_t objectNumber, const QueueTextRule& rule, int maxWidth) {
    if (head == 0) return {};
    const std::uint32_t taskCount = info.count(KnCount::Tasks);
    std::string text = rule.prefix;
    std::uint32_t t = head;
    for (std::uint32_t n = 1;; ++n) {
        // Bounds the walk: an intact circular queue is back at its head after at most taskCount
        // entries, so one more means a loop that misses the head. A zero link fails here too.
        if (n > taskCount || t < 1 || t > taskCount) {
            info.noteCorrupt();
            return kCorruptData;
        }
        if (n > 1) text += ", ";
        const std::string name = tasks.GetName(static_cast<int>(t - 1));
        // An 11-character name such as (long_task) is shortened to (long_t..), which is 10
        // characters again.
        std::string entry = name.size() <= 10 ? format("%u%s", t, name.c_str())
                                              : format("%u%s..)", t, name.substr(0, 7).c_str());
        if (rule.timeoutCode != 0 && tasks.GetStatusCode(t) == rule.timeoutCode) entry += "[tmo]";
        if (rule.markSuspended && tasks.IsSuspended(t)) entry += "[s]";
        const int room = maxWidth - static_cast<int>(text.size());
        if (room <= 4) {
            text.resize(static_cast<std::size_t>(maxWidth - 5));
            return text + " ...";
        }
        if (tip) {
            tip->AddHotSpot(WaitQueueEntry(t, static_cast<std::uint32_t>(text.size() + 1), objectNumber,
                                           static_cast<std::uint32_t>(entry.size())));
        }
        // An entry that would exactly fill the room is cut too. With width 20 and 10 characters
        // used, 6 characters of the entry and the 4 of the ending make 20.
        if (static_cast<std::size_t>(room) <= entry.size()) {
            return text + entry.substr(0, static_cast<std::size_t>(room - 4)) + " ...";
        }
        text += entry;
        t = info.value(links, t - 1);
        if (t == head) return text;
    }
}

bool appendCut(std::string& text, const std::string& entry, int maxWidth) {
    const int room = maxWidth - static_cast<int>(text.size());
    if (room <= 4) {
        text.resize(static_cast<std::size_t>(maxWidth - 5));
        text += " ...";
        return false;
    }
    if (static_cast<std::size_t>(room) <= entry.size()) {
        text += entry.substr(0, static_cast<std::size_t>(room - 4)) + " ...";
        return false;
    }
    text += entry;
    return true;
}

}  // namespace qel::rtos
