/*
 * Keeps a local list of software breakpoints in step with those planted in the target. Setting or
 * clearing one checks the address, looks up its entry, sends the monitor command and then adjusts
 * the array, ending with an event that announces the change. Live entries fill the first count_
 * slots without gaps, and enabled_ is the number of those whose state is 0, so code that adds,
 * removes or switches an entry must keep both right. Pass counts sit beside the entries and take
 * effect only while the target's service information says they are kept.
 */
#include "core/target/control/breakpoint_table.h"

#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/error_state.h"

#include <algorithm>

namespace qel::core::control {
namespace {

constexpr char kSet = '0';
constexpr char kClear = '1';
// The monitor's answer when no breakpoint is set at the address.
constexpr char kNotSetReply = 'H';

// Returns false so that a caller can raise the error and leave in one statement.
bool notFound(std::uint32_t address) {
    errorState().raise(err::kNoBreakpoint, address);
    return false;
}

}  // namespace

BreakpointTable::Entry* BreakpointTable::find(std::uint32_t address) {
    for (std::int32_t i = 0; i < count_; ++i)
        if (entries_[std::size_t(i)].address == address) return &entries_[std::size_t(i)];
    return nullptr;
}

const BreakpointTable::Entry* BreakpointTable::find(std::uint32_t address) const {
    // The cast is possible because the other overload only reads the table; the const return type
    // keeps callers from writing through the result.
    return const_cast<BreakpointTable*>(this)->find(address);
}

bool BreakpointTable::checkAddress(std::uint32_t address) {
    if (address <= kTopAddress) return true;
    errorState().raise(err::kAddressRange);
    return false;
}

bool BreakpointTable::passCountsKept() const { return t_.serviceInfo(kServicePassCounts) == 1; }

void BreakpointTable::changed() { t_.raise(event::kBreakpointsChanged); }

bool BreakpointTable::enableEntry(std::uint32_t address) {
    Entry* e = find(address);
    if (!e) return notFound(address);
    if (e->state == 0) return true;
    // The limit counts enabled entries only. It is tested before the command, so a refused
    // breakpoint never reaches the target.
    if (enabled_ >= limit_) {
        errorState().raise(err::kBreakLimit, std::uint32_t(limit_));
        return false;
    }
    if (!t_.monitor().run.softwareBreak(kSet, address).ok()) return false;
    e->state = 0;
    ++enabled_;
    return true;
}

bool BreakpointTable::disableEntry(std::uint32_t address) {
    Entry* e = find(address);
    if (!e) return notFound(address);
    // An entry already disabled sends no command and leaves enabled_ alone, so a repeated call
    // cannot count it down twice.
    if (e->state == 0) {
        t_.monitor().run.softwareBreak(kClear, address);
        e->state = 1;
        --enabled_;
    }
    return true;
}

bool BreakpointTable::appendEntry(std::uint32_t address) {
    if (enabled_ >= limit_) {
        errorState().raise(err::kBreakLimit, std::uint32_t(limit_));
        return false;
    }
    // Disabled entries use slots too: with 64 entries of which 10 are disabled, enabled_ is 54 and
    // passes a limit of 64, yet no slot is left.
    if (count_ >= kMaxEntries) {
        errorState().raise(err::kBreakLimit, std::uint32_t(kMaxEntries));
        return false;
    }
    // The entry is recorded only after the monitor accepts, so a failed command leaves the table
    // as it was.
    if (!t_.monitor().run.softwareBreak(kSet, address).ok()) return false;
    entries_[std::size_t(count_)] = Entry{address, 0, 1, 1};
    ++count_;
    ++enabled_;
    return true;
}

// Fills the gap with the last entry, which keeps the array dense but changes the order. enabled_
// is adjusted first, while the slot still holds the removed entry. The index must be below count_.
void BreakpointTable::removeAt(std::int32_t index) {
    if (entries_[std::size_t(index)].state == 0) --enabled_;
    entries_[std::size_t(index)] = entries_[std::size_t(count_ - 1)];
    --count_;
}

int BreakpointTable::set(std::uint32_t address) {
    if (!checkAddress(address)) return 0;
    const Entry* e = find(address);
    // An enabled breakpoint succeeds without a command; the event is still raised, but pass counts
    // are not reloaded.
    if (e && e->state == 0) {
        changed();
        return 1;
    }
    const bool ok = e ? enableEntry(address) : appendEntry(address);
    if (!ok) return 0;
    reloadPassCounts();
    changed();
    return 1;
}

int BreakpointTable::reset(std::uint32_t address) {
    if (!checkAddress(address)) return 0;
    Entry* e = find(address);
    if (!e) {
        notFound(address);
        return 0;
    }
    // A disabled entry is not set in the target and goes without a command. If the monitor refuses
    // to clear an enabled one, the entry stays.
    if (e->state == 0) {
        const monitor::CommandResult reply = t_.monitor().run.softwareBreak(kClear, address);
        if (reply.is(kNotSetReply)) {
            notFound(address);
            return 0;
        }
        if (!reply.ok()) return 0;
    }
    removeAt(std::int32_t(e - entries_.data()));
    changed();
    return 1;
}

int BreakpointTable::resetAll() {
    const monitor::CommandResult reply = t_.monitor().run.clearBreaks();
    // The not-set answer counts as success, since an empty target is the result wanted.
    if (!reply.ok() && !reply.is(kNotSetReply)) return 0;
    count_ = 0;
    enabled_ = 0;
    changed();
    return 1;
}

int BreakpointTable::disable(std::uint32_t address) {
    if (!checkAddress(address)) return 0;
    if (!disableEntry(address)) return 0;
    changed();
    return 1;
}

int BreakpointTable::disableAll() {
    if (count_ == 0) return 1;
    for (std::int32_t i = 0; i < count_; ++i) {
        if (!disableEntry(entries_[std::size_t(i)].address)) {
            if (i > 0) changed();
            return 0;
        }
    }
    changed();
    return 1;
}

int BreakpointTable::enableAll() {
    if (count_ == 0) return 1;
    for (std::int32_t i = 0; i < count_; ++i) {
        // Entries already enabled pass without a command. A refusal, such as reaching the limit,
        // ends the loop and keeps what was enabled so far.
        if (!enableEntry(entries_[std::size_t(i)].address)) {
            if (i > 0) changed();
            return 0;
        }
    }
    reloadPassCounts();
    changed();
    return 1;
}

// An address without an entry is no error here: it gives 257, the same as a disabled one.
int BreakpointTable::search(std::uint32_t address, std::int32_t& state) {
    if (!checkAddress(address)) return 0;
    const Entry* e = find(address);
    state = (e && e->state == 0) ? kEnabled : kDisabledOrNone;
    return 1;
}

// Walks the table by a cursor kept between calls: kFirst restarts it, any other mode goes on. At
// the end, address keeps the caller's value.
int BreakpointTable::next(std::uint32_t& address, std::int32_t& state, std::int32_t mode) {
    if (mode == kFirst) cursor_ = 0;
    if (cursor_ >= count_) {
        errorState().raise(err::kNoBreakpoint, address);
        return 0;
    }
    address = entries_[std::size_t(cursor_++)].address;
    return search(address, state);
}

bool BreakpointTable::isSet(std::uint32_t address) const {
    const Entry* e = find(address);
    return e && e->state == 0;
}

int BreakpointTable::dropRange(std::uint32_t first, std::uint32_t last) {
    // Walks the entries, not the addresses: a range up to 0xFFFFFFFF would
    // never end. A dropped breakpoint that is set in the target is cleared
    // there too, so that the target does not stop where no entry says so.
    for (std::int32_t i = 0; i < count_;) {
        const Entry& e = entries_[std::size_t(i)];
        if (e.address < first || e.address > last) {
            ++i;
            continue;
        }
        if (e.state == 0) t_.monitor().run.softwareBreak(kClear, e.address);
        // removeAt moves the last entry into this slot, so i stays put to examine it next.
        removeAt(i);
    }
    std::sort(entries_.begin(), entries_.begin() + count_,
              [](const Entry& a, const Entry& b) { return a.address < b.address; });
    changed();
    return 1;
}

int BreakpointTable::setPass(std::uint32_t address, std::uint32_t count) {
    Entry* e = find(address);
    if (!passCountsKept() || !e) return 0;
    e->pass = count;
    e->remaining = count;
    // Restarts the countdown of the other entries as well, not just this one.
    reloadPassCounts();
    changed();
    return 1;
}

int BreakpointTable::getPass(std::uint32_t address, std::uint32_t& count) {
    const Entry* e = find(address);
    if (!passCountsKept() || !e) return 0;
    count = e->pass;
    return 1;
}

std::int32_t BreakpointTable::setLimit(std::int32_t limit) {
    // Lowering the limit below enabled_ disables nothing; it only refuses further enabling until
    // enough entries are off.
    limit_ = std::clamp(limit, 0, kMaxEntries);
    return limit_;
}

void BreakpointTable::reloadPassCounts() {
    if (!passCountsKept()) return;
    for (std::int32_t i = 0; i < count_; ++i) entries_[std::size_t(i)].remaining = entries_[std::size_t(i)].pass;
}

// Makes the next stop at each entry hold, as 1 is below the 2 that takePassCount needs; the pass
// values stay for the next reload.
void BreakpointTable::resetPassCounts() {
    for (std::int32_t i = 0; i < count_; ++i) entries_[std::size_t(i)].remaining = 1;
}

bool BreakpointTable::takePassCount(std::uint32_t address) {
    if (!passCountsKept()) return false;
    Entry* e = find(address);
    // With a pass count of 3 the first two stops go on (3 to 2, 2 to 1) and the third holds.
    // remaining then stays at 1 until a reload, so later stops hold too. Counts of 0 and 1 hold at
    // once.
    if (!e || e->remaining < 2) return false;
    --e->remaining;
    return true;
}

}  // namespace qel::core::control
