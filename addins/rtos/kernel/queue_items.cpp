/*
 * Builds the rows that list tasks waiting on a queue, plus the messages held in a mailbox.
 * UpdateRows picks the rows where their number varies, and RowTexts formats one row and records
 * hot spots for the tip on the way. Task numbers in the tables start at 1 with 0 for an empty
 * queue, while row lists and table indexes start at 0. Queue heads and links come from the target,
 * so the walks here are bounded.
 */
#include "addins/rtos/kernel/queue_items.h"

#include "addins/rtos/kernel/task_item.h"
#include "addins/rtos/kernel/task_tip.h"
#include "addins/rtos/library/target_values.h"

#include <algorithm>

namespace qel::rtos {

void QueueItem::Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks, TaskTip* tip) {
    KernelObjectItem::Init(document, info);
    tasks_ = tasks;
    tip_ = tip;
}

void ReadyQueueItem::UpdateRows() {
    if (!valid()) return;
    rows_.clear();
    const std::uint32_t priorities = info_->count(KnCount::Priorities);
    for (std::uint32_t p = 0; p < priorities; ++p) {
        // Only priorities with a queue get a row. Heads 0, 3, 0, 5 give rows_ {1, 3}, which are
        // shown as priorities 2 and 4.
        if (info_->value(KnTable::RdyQ, p) != 0) rows_.push_back(static_cast<int>(p));
    }
    count_ = countRows();
}

std::vector<std::string> ReadyQueueItem::RowTexts(int row) {
    const int priority = objectOf(row);
    const QueueTextRule rule{"", 0, false};
    return {format("%3d", priority + 1),
            queueText(*info_, *tasks_, tip_, info_->value(KnTable::RdyQ, static_cast<std::size_t>(priority)),
                      KnTable::TCB_for, static_cast<std::uint32_t>(row + 1), rule, GetMaxWidth())};
}

void TimeoutQueueItem::UpdateRows() {
    if (!valid()) return;
    rows_.clear();
    count_ = 0;
    // Rows and count are already cleared, so a kernel without a timer or with an empty queue shows
    // no rows.
    if (info_->useTimer() == 0) return;
    const std::uint32_t head = info_->value(KnTable::TmrQ, 0);
    if (head == 0) return;
    const std::uint32_t tasks = info_->count(KnCount::Tasks);
    // The timeout queue has links of its own only when timeoutSupport is 1; otherwise it runs
    // through the general task link.
    const KnTable links = info_->timeoutSupport() == 1 ? KnTable::TCB_tmrq_for : KnTable::TCB_for;
    std::uint32_t sum = 0;
    for (std::uint32_t t = head;;) {
        // Checked before t is used as an index. The ring ends only on its head, so 1, 2, 3, 2
        // among 3 tasks never closes and is caught when a fourth row would be added.
        if (rows_.size() + 1 > tasks || t < 1 || t > tasks) {
            info_->noteCorrupt();
            info_->Invalidate();
            break;
        }
        rows_.push_back(static_cast<int>(t - 1));
        // Each task stores its time relative to the one before it. Tasks 2 and 5 with 10 and 4 get
        // remaining times of 10 and 14.
        sum += info_->value(KnTable::TCB_tmr_flg, t - 1);
        info_->setRemainingTime(t - 1, sum);
        t = info_->value(links, t - 1);
        if (t == head) break;
    }
    count_ = countRows();
}

std::vector<std::string> TimeoutQueueItem::RowTexts(int row) {
    const int index = objectOf(row);
    const std::uint32_t t = static_cast<std::uint32_t>(index) + 1;
    std::string entry = format("%3u%s", t, tasks_->GetName(index).c_str());
    switch (tasks_->GetStatusCode(t)) {
        case 4: entry += "[dly]"; break;
        case 9: entry += "[flg]"; break;
        case 10: entry += "[sem]"; break;
        case 11: entry += "[mbx]"; break;
        // Any other status code is shown as a sleeping task.
        default: entry += "[slp]"; break;
    }
    if (tasks_->IsSuspended(t)) entry += "[s]";
    if (tip_) {
        // Added after the suffixes, since the hot spot takes the length of the finished text.
        tip_->AddHotSpot(WaitQueueEntry(t, 1, static_cast<std::uint32_t>(row + 1),
                                        static_cast<std::uint32_t>(entry.size())));
    }
    return {format("%04XH", info_->remainingTime(static_cast<std::size_t>(index))), std::move(entry)};
}

std::vector<std::string> EventFlagItem::RowTexts(int row) {
    const auto r = static_cast<std::size_t>(row);
    // 9 is the status code that the timeout queue labels [flg]; semaphores and mailboxes pass 10
    // and 11 in the same way.
    const QueueTextRule rule{"", 9, true};
    return {format("%3d", row + 1), format("%04XH", info_->value(KnTable::FCB_flg, r)),
            queueText(*info_, *tasks_, tip_, info_->value(KnTable::FCB_flgQ, r), KnTable::TCB_for,
                      static_cast<std::uint32_t>(row + 1), rule, GetMaxWidth())};
}

std::vector<std::string> SemaphoreItem::RowTexts(int row) {
    const auto r = static_cast<std::size_t>(row);
    const QueueTextRule rule{"", 10, true};
    return {format("%3d", row + 1), format("%04XH", info_->value(KnTable::D_SCB_CNT, r)),
            format("%04XH", info_->value(KnTable::SCB_cnt, r)),
            queueText(*info_, *tasks_, tip_, info_->value(KnTable::SCB_semQ, r), KnTable::TCB_for,
                      static_cast<std::uint32_t>(row + 1), rule, GetMaxWidth())};
}

namespace {
// 2 bytes per message in the near model, 4 in any other.
std::uint32_t messageWidth(const KernelInfo& info) { return info.farMessageModel() == 0 ? 2 : 4; }
}  // namespace

std::vector<std::string> MailboxItem::RowTexts(int row) {
    const auto r = static_cast<std::size_t>(row);
    const std::uint32_t width = messageWidth(*info_);
    const std::uint32_t head = info_->value(KnTable::MCB_mbxQ, r);
    const QueueTextRule rule{"Task ", 11, true};
    // Waiting tasks take precedence; the stored messages are listed only when no task is queued.
    std::string queue = head != 0 ? queueText(*info_, *tasks_, tip_, head, KnTable::TCB_for,
                                              static_cast<std::uint32_t>(row + 1), rule, GetMaxWidth())
                                  : messageList(r);
    // The kernel counts bytes here: 12 bytes at 4 per message show as 3.
    return {format("%3d", row + 1), format("%04XH", info_->value(KnTable::MCB_cnt, r) / width),
            format("%04XH", info_->value(KnTable::D_MCB_SIZ, r) / width), std::move(queue)};
}

std::string MailboxItem::messageList(std::size_t mailbox) {
    const std::uint32_t size = info_->value(KnTable::D_MCB_SIZ, mailbox);
    const std::uint32_t used = info_->value(KnTable::MCB_cnt, mailbox);
    // The size is a divisor below. The used count is needed because equal read and write offsets
    // can mean an empty ring or a full one.
    if (size == 0 || used == 0) return {};
    const std::uint32_t base = info_->value(KnTable::D_MCB_BASE, mailbox);
    std::uint32_t read = info_->value(KnTable::MCB_read, mailbox);
    const std::uint32_t write = info_->value(KnTable::MCB_write, mailbox);
    const std::uint32_t width = messageWidth(*info_);
    // The whole ring in one read, with room for a message that starts at
    // its last bytes (or at a read offset the kernel left past the ring).
    const std::uint32_t span = std::max(size, read) + width;
    // With size 12, read offset 8 and width 4, span is 16, so a message at any offset the loop
    // reaches lies inside the buffer.
    std::vector<std::uint8_t> ring(span, 0);
    if (!info_->target().read(base, span, ring.data())) {
        info_->noteReadFailure();
        return {};
    }
    std::string text = "Msg  ";
    // The bound on k ends the loop when the read offset steps over the write offset and never
    // equals it.
    for (std::uint32_t k = 0; k <= size; ++k) {
        if (k > 0) text += ", ";
        std::uint32_t value = 0;
        bytesToValues({ring.data() + read, width}, 1, static_cast<int>(width), info_->bigEndian(), &value);
        const std::string entry = width == 4 ? format("%08XH", value) : format("%04XH", value);
        // Stops once the text has reached the column's maximum width.
        if (!appendCut(text, entry, GetMaxWidth())) break;
        read = (read + width) % size;
        // Compared after the step, so a full ring is listed whole: size 12 with both offsets at 4
        // prints 4, 8 and 0. Reading from 8 with write at 4 prints 8 and 0.
        if (read == write) break;
    }
    return text;
}

}  // namespace qel::rtos
