// Trace-setting and trace-view exports.
#include "core/api/in2.h"
#include "core/target/caller_buffer.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"
#include "core/target/trace/trace_listing.h"

namespace ctl = qel::core::control;
using ctl::targetControl;
using qel::core::monitor::MonitorState;

namespace {

// Reads a word from the state kept in the monitor's context. No command is sent here, so the
// answer is as recent as the last update of that state.
std::int32_t stateWord(MonitorState::Word w) { return targetControl().monitor().context.state[w]; }

// Returns 1 even with a null output, so the result tells nothing about the trace: the answer is
// only in the word.
int giveWord(std::int32_t* out, MonitorState::Word w) {
    if (out) *out = stateWord(w);
    return 1;
}

}  // namespace

extern "C" {

// No target of this system switches the trace mode through the host.
int IN2_Set_rp_mode(std::int32_t) { return 1; }
int IN2_Get_rp_mode(std::int32_t* mode) {
    if (mode) *mode = targetControl().traceSettings().mode();
    return 1;
}
// The setter's own result goes back to the caller, whereas IN2_Get_Rm below returns 1 in any case.
int IN2_Set_Rm(char value) { return targetControl().traceSettings().setStopContinue(value); }
int IN2_Get_Rm(char* value) {
    if (value) *value = targetControl().traceSettings().stopContinue();
    return 1;
}
int IN2_Set_rtt_write_condition(char a, char b, char c, std::int32_t d, std::int32_t e) {
    return targetControl().traceSettings().setWriteCondition(a, b, c, d, e);
}
int IN2_Get_rtt_write_condition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e) {
    return targetControl().traceSettings().getWriteCondition(a, b, c, d, e);
}
// Recording is cleared, stopped and restarted by the target itself here.
int IN2_Rtt_Clear() { return 1; }
int IN2_Rtt_Stop() { return 1; }
int IN2_Rtt_Restart() { return 1; }

// This and the two checks below differ only in the state word they read. A return of 1 means that
// the question was answered, not that the answer is yes.
int IN2_Check_rtt_end(std::int32_t* available) { return giveWord(available, MonitorState::TraceAvailable); }
int IN2_Check_rtt_pass(std::int32_t* passed) { return giveWord(passed, MonitorState::TracePassed); }
int IN2_Check_rtt_candisasm(std::int32_t* disassemblable) {
    return giveWord(disassemblable, MonitorState::TraceDisassemblable);
}

// Both bounds are read into locals first, so a failure leaves the caller's pair unchanged. Either
// pointer may be null.
int IN2_Get_rtt_area(std::int32_t* first, std::int32_t* last) {
    std::int32_t f = 0;
    std::int32_t l = 0;
    if (!targetControl().traceViews().access().area(f, l)) return 0;
    if (first) *first = f;
    if (last) *last = l;
    return 1;
}

// The target records no bus data beside its cycles.
int IN2_Get_rtt_timeinfo(std::int32_t cycle, void*) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    // The area is needed to choose the error. If it cannot be read, the call leaves without
    // raising one of its own.
    if (!targetControl().traceViews().access().area(first, last)) return 0;
    // No cycle makes this export succeed; the error tells the two cases apart. With an area of 10
    // to 50, cycle 60 raises kOutsideTrace and cycle 50 raises kNoTraceData, as both bounds belong
    // to the area.
    qel::core::errorState().raise(cycle < first || cycle > last ? ctl::err::kOutsideTrace : ctl::err::kNoTraceData);
    return 0;
}

int IN2_Get_rtt_time_str(std::uint32_t low, std::uint32_t high, char* text) {
    // Joins the two halves of a 64-bit count: 4294967296 is 2 to the power 32, so high 1 and low 5
    // give 4294967301. A double holds such counts exactly up to 2 to the power 53; beyond that the
    // low digits are rounded.
    const double cycles = double(high) * 4294967296.0 + double(low);
    // The size is a fixed constant and not told by the caller, whose buffer must therefore hold
    // kTimeTextSize characters.
    qel::core::copyToCaller(text, ctl::TargetClock::kTimeTextSize, targetControl().traceViews().timeText(cycles));
    return 1;
}

// The title comes from a static function of the listing, so it can be had without a target or a
// recorded trace.
int IN2_Get_rtt_title(const char** text) {
    if (text) *text = qel::core::trace::TraceListing::title();
    return 1;
}

int IN2_Get_rtt_dasm(std::int32_t* cycle, std::uint32_t* next, const char** line, const char** interruptLine,
                     std::uint32_t* lines) {
    return targetControl().traceViews().listing(cycle, next, line, interruptLine, lines);
}

// Hands a caller's recorded cycles to the trace views. Seven of the twelve arguments are unnamed
// and ignored; they hold their places so that the used ones keep their positions for existing
// callers.
int IN2_Set_rtt_data(std::int32_t, std::int32_t, std::int32_t passed, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t first, std::int32_t last, std::int32_t, std::int32_t, std::int32_t disassemblable,
                     const QelTraceRecord* records) {
    // No length is passed beside the records, so their number has to agree with first and last.
    return targetControl().traceViews().load(passed, first, last, disassemblable, records);
}

int IN2_Rtt_IsDataAccess(std::int32_t cycle, std::uint32_t* address, std::uint32_t* data, std::int32_t* size,
                         std::int32_t* direction, double* time) {
    return targetControl().traceViews().isDataAccess(cycle, address, data, size, direction, time);
}

// The parts of an access are asked for separately here, while IN2_GetRttAccessData below asks the
// same function for the line alone.
int IN2_GetRttAccessDataSeparate(std::int32_t* cycle, const char** line, const char** second, const char** time,
                                 std::int32_t* direction) {
    return targetControl().traceViews().accessText(cycle, line, second, time, direction);
}

int IN2_GetRttAccessData(std::int32_t* cycle, const char** line) {
    // The three nulls mean that the second text, the time and the direction are not wanted, so
    // accessText has to go on accepting null for them.
    return targetControl().traceViews().accessText(cycle, line, nullptr, nullptr, nullptr);
}

}
