/*
 * Keeps periodic timers in a map keyed by window and timer id, so setting an existing pair
 * replaces it. A pump asks dueAt for a snapshot and then calls claim for each entry right before
 * delivery, because the map may change in between. Times come in as arguments; no clock is read
 * here.
 */
#include "platform/window/timer_table.h"

#include <algorithm>

namespace qel::win {

void TimerTable::set(WindowHandle window, WParam id, Clock::duration period,
                     Clock::time_point now) {
    timers_[keyOf(window, id)] = Timer{period, now + period};
}

bool TimerTable::kill(WindowHandle window, WParam id) {
    return timers_.erase(keyOf(window, id)) != 0;
}

void TimerTable::killAll(WindowHandle window) {
    const auto owner = reinterpret_cast<std::uintptr_t>(window);
    std::erase_if(timers_, [owner](const auto& entry) { return entry.first.first == owner; });
}

std::vector<TimerTable::Due> TimerTable::dueAt(Clock::time_point now) const {
    std::vector<Due> due;
    for (const auto& [key, timer] : timers_) {
        if (timer.due <= now) {
            due.push_back(Due{reinterpret_cast<WindowHandle>(key.first), key.second, timer.due});
        }
    }
    // Stable, so timers due at the same instant keep the map's order: by window, then by id.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.due < b.due; });
    return due;
}

bool TimerTable::anyDue(Clock::time_point now) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [now](const auto& entry) { return entry.second.due <= now; });
}

std::optional<TimerTable::Clock::time_point> TimerTable::nextDue() const {
    std::optional<Clock::time_point> next;
    for (const auto& entry : timers_) {
        if (!next || entry.second.due < *next) next = entry.second.due;
    }
    return next;
}

bool TimerTable::claim(const Due& due, Clock::time_point now) {
    const auto found = timers_.find(keyOf(due.window, due.id));
    if (found == timers_.end()) return false;
    Timer& timer = found->second;
    if (timer.due > now) return false;
    // Due at 100 with period 30 and now at 170, two further periods have passed and the next due
    // time is 190. The period must not be zero.
    const auto missed = (now - timer.due) / timer.period;
    timer.due += timer.period * (missed + 1);
    return true;
}

}  // namespace qel::win
