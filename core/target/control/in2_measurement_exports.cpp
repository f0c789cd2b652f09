// Time measurement and performance-counter exports.
#include "core/api/in2.h"
#include "core/target/control/target_control.h"

using qel::core::control::targetControl;

namespace {
// The exports below return what this object's methods return. Character checks, raised errors and
// null handling belong there, not here.
qel::core::control::Measurement& measurement() { return targetControl().measurement(); }
}  // namespace

extern "C" {

int IN2_MPRawData(char channel, QelMeasureRawData* raw) { return measurement().rawData(channel, raw); }
// The result array needs 16 words: three times of five parts each, then the count.
int IN2_MPdata(char channel, std::uint32_t* result) { return measurement().data(channel, result); }
int IN2_MPClear(char channel) { return measurement().clear(channel); }
int IN2_Set_perf_mode(char mode, char subMode) { return measurement().setPerfMode(mode, subMode); }
int IN2_Get_perf_mode(char* mode, char* subMode) { return measurement().getPerfMode(mode, subMode); }
int IN2_Set_perf_event(char channel, char p0, char p1, char p2, char p3) {
    return measurement().setPerfEvent(channel, p0, p1, p2, p3);
}
int IN2_Get_perf_event(char channel, char* p0, char* p1, char* p2, char* p3) {
    return measurement().getPerfEvent(channel, p0, p1, p2, p3);
}
int IN2_Get_perf_account(char channel, std::int32_t* count) { return measurement().perfCount(channel, count); }
// The value numbers start at 1, and the array must hold count doubles. For example, first 3 with
// count 4 asks for values 3 to 6, so total must be at least 6.
int IN2_Get_perf_data(char channel, std::int32_t first, std::int32_t count, std::int32_t total, double* values) {
    return measurement().perfData(channel, first, count, total, values);
}

}
