/*
 * Turns target events into the texts and states the view shows. A stop-type hint takes a snapshot,
 * lets the nine row models rebuild their row lists, and then Refresh formats every row once into
 * rows_ and spots_. The const accessors only read that cache and check that the kernel information
 * is valid, so painting runs no queue walk. A corrupt or failed snapshot is reported and dropped
 * whole, which leaves the view empty until the next one.
 */
#include "addins/rtos/kernel/kernel_view_model.h"

#include "addins/rtos/library/target_values.h"

namespace qel::rtos {

KernelViewModel::KernelViewModel(KernelTarget& target) : info_(target) {
    for (int m = 0; m < kViewModes; ++m) {
        const ModeInfo& info = kModes[static_cast<std::size_t>(m)];
        // The order is hasBar, barKind, shown: a bar starts out visible in each mode that has one,
        // until the settings say otherwise.
        bars_[static_cast<std::size_t>(m)] = {info.hasBar ? 1 : 0, info.barKind, info.hasBar ? 1 : 0};
        for (int c = 0; c < info.columns; ++c) {
            // All modes share one flat column array; column c of a mode sits at firstColumn + c,
            // so the ranges in kModes must not overlap.
            columns_[static_cast<std::size_t>(info.firstColumn + c)].width =
                kModeColumns[static_cast<std::size_t>(info.firstColumn + c)].width;
        }
    }
}

// A mode outside the named ones falls through to the task rows, so a wrong number gives a usable
// model and no error.
KernelObjectItem& KernelViewModel::Item(int mode) {
    switch (mode) {
        case kModeReadyQueue: return ready_;
        case kModeTimeoutQueue: return timeout_;
        case kModeEventFlag: return flag_;
        case kModeSemaphore: return semaphore_;
        case kModeMailbox: return mailbox_;
        case kModeCyclicHandler: return cyclic_;
        case kModeAlarmHandler: return alarm_;
        case kModeMemoryPool: return pool_;
        default: return task_;
    }
}

const KernelObjectItem& KernelViewModel::Item(int mode) const {
    // The cast only reuses the switch, which picks a member and writes nothing.
    return const_cast<KernelViewModel*>(this)->Item(mode);
}

void KernelViewModel::Initialize(CVqbDoc* document, bool targetStopped) {
    info_.SetDocument(document);
    status_.Init(document, &info_, &task_);
    task_.Init(document, &info_);
    // The queue models keep the plain addresses of task_ and tip_. That holds because all are
    // members of this one object, which cannot be copied.
    ready_.Init(document, &info_, &task_, &tip_);
    timeout_.Init(document, &info_, &task_, &tip_);
    flag_.Init(document, &info_, &task_, &tip_);
    semaphore_.Init(document, &info_, &task_, &tip_);
    mailbox_.Init(document, &info_, &task_, &tip_);
    cyclic_.Init(document, &info_);
    alarm_.Init(document, &info_);
    pool_.Init(document, &info_);
    tip_.Init(document, &info_, &task_);
    // The configuration goes first; the snapshot and its row models depend on the object counts
    // and static tables being there.
    OnUpdate(1010);
    if (targetStopped) OnUpdate(1002);
}

// 1001 and 1003 drop the data, 1002 and 1004 to 1006 take a new snapshot, 1010 reads the
// configuration again, and 1200 only asks for a repaint. An unknown hint returns false and changes
// nothing.
bool KernelViewModel::OnUpdate(long hint) {
    switch (hint) {
        case 1001:
        case 1003:
            Reset1003();
            return true;
        case 1002:
        case 1004:
        case 1005:
        case 1006:
            info_.TakeSnapshot();
            AfterSnapshot();
            return true;
        case 1010:
            info_.ReadConfiguration();
            // With version 0 the static tables stay unread, and State disables the mode commands.
            if (info_.GetVersion() != 0) {
                for (int m = 0; m < kViewModes; ++m) Item(m).SetTopRow(0);
                info_.ReadStaticTables();
            }
            return true;
        case 1200:
            return true;
        default:
            return false;
    }
}

void KernelViewModel::Reset1003() {
    // Validity and cached texts go together: RowTexts and HotSpotsShown would otherwise offer rows
    // of a target state that has passed.
    info_.Invalidate();
    for (auto& rows : rows_) rows.clear();
    for (auto& spots : spots_) spots.clear();
}

void KernelViewModel::AfterSnapshot() {
    // Separate passes, so every mode has its new row count before any scroll limit is worked out.
    // Refresh comes last because it formats from the row lists, and from the remaining times that
    // the timeout queue's UpdateRows stores.
    for (int m = 0; m < kViewModes; ++m) Item(m).UpdateRows();
    for (int m = 0; m < kViewModes; ++m) Item(m).ResetFirstRow();
    for (int m = 0; m < kViewModes; ++m) Item(m).ResetLastRow();
    Refresh();
}

// The texts of every row of every mode are built once per snapshot, so a
// damaged queue is reported once and never while painting.
void KernelViewModel::Refresh() {
    for (auto& rows : rows_) rows.clear();
    for (auto& spots : spots_) spots.clear();
    // Task numbers start at 1, so a running task equal to the count is still good: with 8 tasks, 8
    // passes and 9 is corrupt. 0 passes too.
    if (info_.IsValid() && info_.value(KnTable::RUNtsk, 0) > info_.count(KnCount::Tasks)) info_.noteCorrupt();
    for (int m = 0; m < kViewModes && info_.IsValid() && !info_.corrupt(); ++m) {
        KernelObjectItem& item = Item(m);
        int count = 0;
        item.GetRowCount(&count);
        auto& rows = rows_[static_cast<std::size_t>(m)];
        for (int r = 0; r < count && !info_.corrupt(); ++r) {
            // RowTexts leaves its hot spots in the shared tip as a side effect. Clearing before
            // each row and copying after it keeps spots from being stored twice or under another
            // mode.
            tip_.ClearHotSpots();
            rows.push_back(item.RowTexts(r));
            const auto& spots = tip_.HotSpots();
            spots_[static_cast<std::size_t>(m)].insert(spots_[static_cast<std::size_t>(m)].end(), spots.begin(),
                                                       spots.end());
        }
    }
    tip_.ClearHotSpots();
    // Corruption wins over a read failure, so one refresh shows at most one error. Either way the
    // rows built so far are thrown away.
    if (info_.corrupt()) {
        info_.target().showError(kCorruptDataError);
        Reset1003();
    } else if (info_.readFailed()) {
        info_.target().showCurrentError();
        Reset1003();
    }
}

bool KernelViewModel::SetMode(int mode) {
    if (mode == mode_ || mode < 0 || mode >= kViewModes) return false;
    mode_ = mode;
    return true;
}

void KernelViewModel::ToggleStatusBar() {
    ModeStatusBar& bar = bars_[static_cast<std::size_t>(mode_)];
    // Loaded settings may hold a number other than 0 and 1; it counts as hidden here and in Bars,
    // and the first toggle makes it 1.
    bar.shown = bar.shown == 1 ? 0 : 1;
}

BarChoice KernelViewModel::Bars() const {
    const ModeStatusBar& bar = bars_[static_cast<std::size_t>(mode_)];
    BarChoice choice;
    if (bar.hasBar && bar.shown == 1) {
        choice.run = bar.barKind == kRunBar;
        choice.alarm = bar.barKind == kAlarmBar;
        choice.priority = bar.barKind == kPriorityBar;
    }
    return choice;
}

StatusTexts KernelViewModel::Status() const {
    if (!info_.IsValid()) return {};
    const std::string running = status_.RunningTask();
    return {running, status_.Alarms(), running, status_.PriorityCount()};
}

CommandState KernelViewModel::State(std::uint32_t command) const {
    using namespace kn_command;
    // Mode commands are consecutive: kModeFirst + 3 stands for mode 3 and is checked when that is
    // the current one.
    if (command >= kModeFirst && command < kModeFirst + kViewModes) {
        if (info_.GetVersion() == 0) return {};
        return {true, static_cast<int>(command - kModeFirst) == mode_};
    }
    if (command == kContext) return {info_.IsValid() == 1, false};
    if (command == kStatusBar) {
        const ModeStatusBar& bar = bars_[static_cast<std::size_t>(mode_)];
        if (!bar.hasBar) return {};
        return {true, bar.shown == 1};
    }
    if (command == kFont) return {true, false};
    return {};
}

int KernelViewModel::RowCount() const {
    return info_.IsValid() ? static_cast<int>(rows_[static_cast<std::size_t>(mode_)].size()) : 0;
}

const std::vector<std::string>* KernelViewModel::RowTexts(int row) const {
    const auto& rows = rows_[static_cast<std::size_t>(mode_)];
    // The pointer returned below refers into rows_, so it must not be kept past the next OnUpdate.
    if (!info_.IsValid() || row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row)];
}

std::vector<WaitQueueEntry> KernelViewModel::HotSpotsShown() const {
    std::vector<WaitQueueEntry> shown;
    if (!info_.IsValid()) return shown;
    const int top = TopRow();
    for (const WaitQueueEntry& e : spots_[static_cast<std::size_t>(mode_)]) {
        const int line = static_cast<int>(e.objectNumber) - top;
        if (line >= 1 && line <= visibleRows_ + 1) shown.push_back(e);
    }
    return shown;
}

}  // namespace qel::rtos
