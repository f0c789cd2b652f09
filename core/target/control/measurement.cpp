/*
 * Carries out time measurement and performance counting by checking the caller's characters,
 * sending a monitor command and copying the reply out. Each export method first asks whether the
 * target has the high function; without it the method returns 1 with nothing sent and no output
 * written. Bad characters raise kBadCharacter with the export's name, and a failed command gives
 * 0. Outputs are written only once the command has succeeded. The data method builds on rawData
 * and turns its cycles into time parts with the target's clock.
 */
#include "core/target/control/measurement.h"

#include "core/target/control/target_clock.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <vector>

namespace qel::core::control {
namespace {

bool in(char c, char low, char high) { return c >= low && c <= high; }

int refuse(const char* function) {
    errorState().raise(err::kBadCharacter, function);
    return 0;
}

}  // namespace

// The channel is a character and the highest one is included: '3' allows four channels, '4' five.
// The function name goes into the error, so each caller passes that of its own export.
bool Measurement::checkChannel(char channel, char highest, const char* function) {
    if (in(channel, '0', highest)) return true;
    errorState().raise(err::kBadCharacter, function);
    return false;
}

int Measurement::rawData(char channel, QelMeasureRawData* raw) {
    if (!t_.highFunction()) return 1;
    if (!checkChannel(channel, '3', "IN2_MPRawData")) return 0;
    std::array<double, 3> values{};
    std::uint32_t count = 0;
    if (!t_.monitor().measurement.periods(channel, values, count).ok()) return 0;
    if (raw) {
        for (std::size_t i = 0; i < 3; ++i) raw->values[i] = values[i];
        raw->count = count;
    }
    return 1;
}

int Measurement::data(char channel, std::uint32_t* result) {
    if (!t_.highFunction()) return 1;
    // rawData below makes the same check, but its error would name IN2_MPRawData. Checking here
    // first makes the error name the export that was called.
    if (!checkChannel(channel, '3', "IN2_MPdata")) return 0;
    QelMeasureRawData raw{};
    if (rawData(channel, &raw) != 1) return 0;
    const double mhz = t_.clock().effective(t_.serviceInfo(kServiceDownloadMethod) == 6);
    // The third raw value is a sum over all periods and becomes their average: 900 over a count of
    // 3 gives 300. With a count of 0 the second and third values become 0, which also avoids
    // dividing by zero.
    const double values[3] = {raw.values[0], raw.count ? raw.values[1] : 0.0,
                              raw.count ? raw.values[2] / raw.count : 0.0};
    // Tested only after the command, so a call with null still reads the channel and reports
    // whether that worked.
    if (!result) return 1;
    for (std::size_t v = 0; v < 3; ++v) {
        TimeParts p;
        TargetClock::split(values[v], mhz, p);
        const std::uint64_t parts[5] = {p.hours, p.minutes, p.seconds, p.milliseconds, p.microseconds};
        // Each value takes five words, hours to microseconds; nanoseconds are dropped. The third
        // value's microseconds land at 2 * 5 + 4 = 14, which leaves word 15 for the count.
        for (std::size_t k = 0; k < 5; ++k) result[v * 5 + k] = static_cast<std::uint32_t>(parts[k]);
    }
    result[15] = raw.count;
    return 1;
}

int Measurement::clear(char channel) {
    if (!t_.highFunction()) return 1;
    // Clearing accepts channel '4' as well, where the other methods stop at '3'.
    if (!checkChannel(channel, '4', "IN2_MPClear")) return 0;
    return t_.monitor().measurement.clear(channel).ok() ? 1 : 0;
}

int Measurement::setPerfMode(char mode, char subMode) {
    if (!t_.highFunction()) return 1;
    // The sub-mode matters only in mode '1'. In mode '0' any character passes here and is sent on
    // as it is.
    if (!in(mode, '0', '1') || (mode == '1' && !in(subMode, '0', '1'))) return refuse("IN2_Set_perf_mode");
    // The last character chooses the direction of the command: '0' sets, while getPerfMode sends
    // '1' to read. The event command uses the same pair.
    return t_.monitor().measurement.mode(mode, subMode, '0').ok() ? 1 : 0;
}

int Measurement::getPerfMode(char* mode, char* subMode) {
    if (!t_.highFunction()) return 1;
    char m = '0';
    char c = '0';
    if (!t_.monitor().measurement.mode(m, c, '1').ok()) return 0;
    if (mode) *mode = m;
    if (subMode) *subMode = c;
    return 1;
}

int Measurement::setPerfEvent(char channel, char p0, char p1, char p2, char p3) {
    if (!t_.highFunction()) return 1;
    if (!checkChannel(channel, '3', "IN2_Set_perf_event")) return 0;
    // How many characters are checked depends on the ones before them. With p0 '1' the rest is
    // free; with p0 '0' and p1 '1' or '2' only p2 must be '0' to '5'; with p1 '0' both p2 and p3
    // must. So 0, 2, 5, 9 passes and 0, 0, 5, 9 is refused.
    const bool valid = p0 == '1' ||
                       (p0 == '0' && ((in(p1, '1', '2') && in(p2, '0', '5')) ||
                                      (p1 == '0' && in(p2, '0', '5') && in(p3, '0', '5'))));
    if (!valid) return refuse("IN2_Set_perf_event");
    monitor::MeasurementEvent e{p0, p1, p2, p3};
    return t_.monitor().measurement.event(channel, e, '0').ok() ? 1 : 0;
}

int Measurement::getPerfEvent(char channel, char* p0, char* p1, char* p2, char* p3) {
    if (!t_.highFunction()) return 1;
    if (!checkChannel(channel, '3', "IN2_Get_perf_event")) return 0;
    monitor::MeasurementEvent e;
    if (!t_.monitor().measurement.event(channel, e, '1').ok()) return 0;
    if (p0) *p0 = e.a;
    if (p1) *p1 = e.b;
    if (p2) *p2 = e.c;
    if (p3) *p3 = e.d;
    return 1;
}

int Measurement::perfCount(char channel, std::int32_t* count) {
    if (!t_.highFunction()) return 1;
    if (!checkChannel(channel, '3', "IN2_Get_perf_account")) return 0;
    std::int32_t value = 0;
    if (!t_.monitor().measurement.count(channel, value).ok()) return 0;
    if (count) *count = value;
    return 1;
}

int Measurement::perfData(char channel, std::int32_t first, std::int32_t count, std::int32_t total, double* out) {
    if (!t_.highFunction()) return 1;
    if (!checkChannel(channel, '3', "IN2_Get_perf_data")) return 0;
    // Values are numbered from 1 and the last one asked for must exist: first 3 with count 4 ends
    // at 6, which fits a total of 6 but not of 5. The sum is formed in 64 bits so that it cannot
    // overflow.
    const bool valid = first >= 1 && first <= kMaxPerfValues && count >= 1 && count <= kMaxPerfValues &&
                       first <= total && std::int64_t(first) + count - 1 <= total;
    // A null buffer is refused here, unlike in the other getters, where null only skips an output.
    if (!valid || !out) return refuse("IN2_Get_perf_data");
    // A local buffer keeps the caller's array unchanged until the reply has passed both checks
    // below. The count is at least 1 by now, so the cast to an unsigned size is sound.
    std::vector<double> values(static_cast<std::size_t>(count));
    auto& m = t_.monitor();
    if (!m.measurement.data(channel, first, values).ok()) return 0;
    // The caller's buffer holds `count` values; a reply with more is not
    // the one asked for.
    if (m.context.take() != '\0') {
        errorState().raise(err::kUndefinedData);
        return 0;
    }
    std::copy(values.begin(), values.end(), out);
    return 1;
}

}  // namespace qel::core::control
