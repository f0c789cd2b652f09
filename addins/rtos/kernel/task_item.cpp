/*
 * Turns the kernel's task tables into display texts. The status byte is the common source: its low
 * six bits become a status code, its top two bits mean suspended and paused, and the code decides
 * which other fields have a meaning and which show dashes. Row methods take a row from 0 and
 * convert it to a task number from 1 for the status methods.
 */
#include "addins/rtos/kernel/task_item.h"

namespace qel::rtos {

// The mask removes the suspended and paused bits, so 0x86 and 0x06 both give 4. Codes 3 to 11
// index the waiting texts in GetStatus, so the numbering and that array must change together.
// Unlisted patterns share code 8.
int taskStatusCode(std::uint8_t status) {
    switch (status & 0x3F) {
        case 0x00: return 1;
        case 0x01: return 2;
        case 0x02: return 3;
        case 0x06: return 4;
        case 0x0A: return 5;
        case 0x12: return 6;
        case 0x22: return 7;
        case 0x0E: return 9;
        case 0x16: return 10;
        case 0x26: return 11;
        default: return 8;
    }
}

int TaskItem::countRows() const { return static_cast<int>(info_->count(KnCount::Tasks)); }

std::uint8_t TaskItem::statusByte(std::uint32_t task) const {
    // Zero decodes to code 1, neither suspended nor paused. There is no upper limit here, so
    // callers must pass an existing task.
    if (!info_ || task < 1) return 0;
    return static_cast<std::uint8_t>(info_->value(KnTable::TCB_stat, task - 1));
}

int TaskItem::GetStatusCode(std::uint32_t task) const { return taskStatusCode(statusByte(task)); }
bool TaskItem::IsSuspended(std::uint32_t task) const { return (statusByte(task) & 0x80) != 0; }
bool TaskItem::IsPaused(std::uint32_t task) const { return (statusByte(task) & 0x40) != 0; }

std::string TaskItem::GetName(int row) const {
    if (info_ && row >= 0) {
        // The name is the label at the task's entry address, and dashes stand in when there is
        // none.
        const auto label = info_->target().labelAt(info_->value(KnTable::D_TCB_ENT, static_cast<std::size_t>(row)));
        if (label) return "(" + *label + ")";
    }
    return "(--------)";
}

std::string TaskItem::GetPriority(int row) const {
    const std::uint32_t t = static_cast<std::uint32_t>(row) + 1;
    if (GetStatusCode(t) == 2) return "---";
    return format("%3u", info_->value(KnTable::TCB_pri, static_cast<std::size_t>(row)));
}

std::string TaskItem::GetStatus(int row) const {
    static const char* const kWaiting[] = {"WAI(SLP)", "WAI(DLY)", "WAI(FLG)", "WAI(SEM)", "WAI(MBX)",
                                           "WAI(SLP-TMO)", "WAI(FLG-TMO)", "WAI(SEM-TMO)", "WAI(MBX-TMO)"};
    const std::uint32_t t = static_cast<std::uint32_t>(row) + 1;
    const int code = GetStatusCode(t);
    const bool suspended = IsSuspended(t);
    std::string text;
    if (code == 1) {
        // The status byte does not tell running from ready; only the comparison with RUNtsk does.
        text = suspended ? "SUS" : t == info_->value(KnTable::RUNtsk, 0) ? "RUN" : "RDY";
    } else if (code == 2) {
        text = suspended ? "NO Status!!" : "DMT";
    } else {
        // Codes 1 and 2 are handled above, so code 3 maps to the first text and 11 to the ninth. A
        // byte of 0xC2 gives "WAI(SLP)-SUS-PAUSE".
        text = kWaiting[code - 3];
        if (suspended) text += "-SUS";
    }
    if (IsPaused(t)) text += "-PAUSE";
    return text;
}

std::string TaskItem::GetWakeupCount(int row) const {
    if (GetStatusCode(static_cast<std::uint32_t>(row) + 1) == 2) return "-----";
    return format("%04XH", info_->value(KnTable::TCB_wup, static_cast<std::size_t>(row)));
}

TaskWaitInfo TaskItem::GetWaitInfo(int row) const {
    const auto r = static_cast<std::size_t>(row);
    const int code = GetStatusCode(static_cast<std::uint32_t>(row) + 1);
    // TaskTip::BuildLines recognises an unused text by its first four dashes, so these
    // placeholders must keep at least that many.
    TaskWaitInfo wait{"-----", "-----", "-------"};
    // Code 4 is the delay and 8 to 11 are the waits with a time-out; the others have no remaining
    // time to show.
    if (code == 4 || code >= 8) wait.timeout = format("%04XH", info_->remainingTime(r));
    if (code == 5 || code == 9) {
        // Without separate time-out links the kernel keeps the pattern in
        // the timer field.
        const KnTable pattern = info_->timeoutSupport() == 1 ? KnTable::TCB_flg : KnTable::TCB_tmr_flg;
        wait.pattern = format("%04XH", info_->value(pattern, r));
        static const char* const kModes[] = {"TWF_ANDW", "TWF_ANDW+TWF_CLR", "TWF_ORW", "TWF_ORW+TWF_CLR"};
        const std::uint32_t option = info_->value(KnTable::TCB_opt, r);
        // The option comes from target memory, so a value above 3 gets dashes instead of indexing
        // past the array.
        wait.mode = option < 4 ? kModes[option] : "-------";
    }
    return wait;
}

// The texts must stay in the order of the view's columns. The wait texts are fetched once and
// moved into the last three places.
std::vector<std::string> TaskItem::RowTexts(int row) {
    TaskWaitInfo wait = GetWaitInfo(row);
    return {format("%3d", row + 1),
            format("%06XH", info_->value(KnTable::D_TCB_ENT, static_cast<std::size_t>(row))),
            GetName(row),
            GetPriority(row),
            GetStatus(row),
            GetWakeupCount(row),
            std::move(wait.timeout),
            std::move(wait.pattern),
            std::move(wait.mode)};
}

}  // namespace qel::rtos
