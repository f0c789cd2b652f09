/*
 * Changes and reads back the trace settings of a target through its monitor's trace commands,
 * returning 1 for success and 0 for failure. On a target without the high functions every setter
 * and getter here returns 1 at once, before looking at its arguments. In both monitor commands the
 * trailing character picks the direction: '1' reads the current values, '0' writes them.
 */
#include "core/target/control/trace_settings.h"

#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

namespace qel::core::control {
namespace {

bool digitIn(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

int TraceSettings::setStopContinue(char value) {
    if (!t_.highFunction()) return 1;
    if (value != '0' && value != '1') {
        errorState().raise(err::kBadCharacter, "IN2_Set_Rm");
        return 0;
    }
    if (!t_.run().checkRunning()) return 0;
    auto& trace = t_.monitor().trace;
    monitor::TraceMode m;
    // The current mode is read first because the write sends the whole structure; fields the
    // switch leaves alone go back as the target reported them.
    if (!trace.traceMode(m, '1').ok()) return 0;
    m.a = value;
    // The recording kind and cycle count follow the chosen trace mode.
    switch (mode_) {
    case kTraceBefore: m.b = '0'; m.d = 1; break;
    case kTraceAfter: m.b = '0'; m.d = 32767; break;
    case kTraceAbout: m.b = '0'; m.d = 16383; break;
    // The cycle count stays as read from the target in this mode.
    case kTraceBreak: m.b = '2'; break;
    case kTraceFull: m.b = '1'; m.d = 32767; break;
    default: break;
    }
    if (!trace.traceMode(m, '0').ok()) return 0;
    // Remembered after the target accepted the write, so a failure keeps the old value.
    stopContinue_ = value;
    return 1;
}

int TraceSettings::setWriteCondition(char a, char b, char c, std::int32_t d, std::int32_t e) {
    if (!t_.highFunction()) return 1;
    // With a '1' neither b nor c is checked, and with a and b both '0' c is not. So '0', '2', '3'
    // passes and '0', '2', '4' fails.
    const bool valid = a == '1' || (a == '0' && (b == '0' || (digitIn(b, '1', '2') && digitIn(c, '0', '3'))));
    if (!valid) {
        errorState().raise(err::kBadCharacter, "IN2_Set_rtt_write_condition");
        return 0;
    }
    monitor::TraceWriteCondition w;
    w.a = a;
    w.b = b;
    w.e = c;
    // Six bits are kept: 64 becomes 0 and -1 becomes 63, without an error.
    w.f = d & 0x3F;
    w.g = e & 0x3F;
    return t_.monitor().trace.writeCondition(w, '0').ok() ? 1 : 0;
}

int TraceSettings::getWriteCondition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e) {
    if (!t_.highFunction()) return 1;
    monitor::TraceWriteCondition w;
    if (!t_.monitor().trace.writeCondition(w, '1').ok()) return 0;
    if (a) *a = w.a;
    if (b) *b = w.b;
    if (c) *c = w.e;
    if (d) *d = w.f;
    if (e) *e = w.g;
    return 1;
}

}  // namespace qel::core::control
