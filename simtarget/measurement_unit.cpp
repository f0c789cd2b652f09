/*
 * Measures the time between two events on each channel. configure() picks the events and clears
 * the results; observe() then takes the matched events as a bit mask with the current time and
 * updates the running figures.
 */
#include "simtarget/measurement_unit.h"

#include <algorithm>

namespace qel::sim {

// "00250" measures from event 2 to event 5. A refused string leaves the channel as it was, since
// the checks come before the changes.
bool MeasurementUnit::configure(int n, std::string_view f) {
    if (n < 0 || n >= kChannels || f.empty()) return false;
    Channel& c = channel(n);
    // a "0", b "0": start and end events; anything else measures nothing.
    if (f[0] == '0') {
        if (f.size() < 3) return false;
        if (f[1] == '0') {
            if (f.size() != 5 || f[2] < '0' || f[2] > '5' || f[3] < '0' || f[3] > '5') return false;
            c.startEvent = f[2] - '0';
            c.endEvent = f[3] - '0';
        } else {
            if (f.size() != 4) return false;
            c.startEvent.reset();
            c.endEvent.reset();
        }
    } else if (f.size() != 1) {
        return false;
    } else {
        c.startEvent.reset();
        c.endEvent.reset();
    }
    c.setting = std::string(f);
    clear(n);
    return true;
}

void MeasurementUnit::clear(int n) {
    Channel& c = channel(n);
    c.startedAt.reset();
    c.count = 0;
    c.minimum = c.maximum = c.total = 0;
    c.history.clear();
}

void MeasurementUnit::clearAll() {
    for (int n = 0; n < kChannels; ++n) clear(n);
}

void MeasurementUnit::observe(uint32_t matched, uint64_t now) {
    for (auto& c : channels_) {
        if (!c.startEvent || !c.endEvent) continue;
        // The end is tested before the start, so one event can serve as both: hits at 100, 150 and
        // 230 give 50 and 80.
        if (c.startedAt && (matched & (1u << *c.endEvent))) {
            const uint64_t d = now - *c.startedAt;
            // The first duration is taken as it is, as the cleared minimum of 0 would otherwise
            // win.
            c.minimum = c.count == 0 ? d : std::min(c.minimum, d);
            c.maximum = std::max(c.maximum, d);
            c.total += d;
            ++c.count;
            if (c.history.size() < kHistory) c.history.push_back(d);
            c.startedAt.reset();
        }
        // A second start before the end replaces the first.
        if (matched & (1u << *c.startEvent)) c.startedAt = now;
    }
}

}  // namespace qel::sim
