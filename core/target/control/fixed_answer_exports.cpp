// Coverage and the facilities these targets do not have: answers from the
// capability table, without monitor commands.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <cstring>

using qel::core::control::targetControl;
namespace err = qel::core::control::err;

namespace {

// Records the error and gives the exports' failure answer, so that a refusing export is a single
// return statement.
int notSupported() {
    qel::core::errorState().raise(err::kNotSupported);
    return 0;
}

// Like notSupported(), but with its own error, so a caller can tell an absent trace from an absent
// facility.
int noTraceData() {
    qel::core::errorState().raise(err::kNoTraceData);
    return 0;
}

// The coverage base block; nothing on these targets changes it.
constexpr std::uint32_t kCoverageBaseBlock = 0;

}  // namespace

extern "C" {

// Reports the range as never covered: it widens it to whole groups of eight addresses and clears
// one bit per address. Each output pointer may be null and is then skipped.
int IN1_Get_cv_data(std::uint32_t start, std::uint32_t end, std::uint32_t* roundedStart, std::uint32_t* roundedEnd,
                    std::uint8_t* bits) {
    if (start > end) {
        qel::core::errorState().raise(err::kStartAboveEnd);
        return 0;
    }
    if (roundedStart) *roundedStart = start & ~7u;
    // Cannot overflow, because the three low bits are zero before 7 is added.
    if (roundedEnd) *roundedEnd = (end & ~7u) + 7;
    // The caller's buffer must hold this many bytes. For 0x1003 to 0x1012 the rounded range is
    // 0x1000 to 0x1017, and 0x202 - 0x200 + 1 gives 3 bytes, or 24 bits.
    if (bits) std::memset(bits, 0, (end / 8) - (start / 8) + 1);
    return 1;
}

// These four accept the call and do nothing, while the IN2 calls for the mode, search, clear and
// base refuse with an error.
int IN1_Set_cv_base() { return 1; }
int IN1_Set_cv_mode_append() { return 1; }
int IN1_Search_cv_data() { return 1; }
int IN1_Clear_cv_data() { return 1; }

int IN1_Get_cv_base(std::uint32_t* base) {
    if (base) *base = 0;
    return 1;
}

int IN2_Get_cv_base(std::uint32_t* base) {
    // The base is kept as a block number, and the caller gets an address: block 1 would be
    // 0x10000.
    if (base) *base = kCoverageBaseBlock * 65536;
    return 1;
}

// The one export here that reaches the target control instead of giving a fixed answer.
void IN2_Clear_Cv_Cache() { targetControl().clearCoverageCache(); }

int IN2_Set_YB() { return 1; }
int IN2_Set_MonitorArea() { return 1; }
int IN2_Clear_rtt_cache() { return 1; }
int IN2_Check_PB_Mem_Area() { return 1; }
int IN1_Check_PB_Mem_Area(std::uint32_t) { return 1; }
int IN1_Clear_rtt_cache() { return IN2_Clear_rtt_cache(); }
int IN2_Change_break_mode() { return 1; }
// Success here does not mean that a value was delivered: nothing is written through the pointer,
// so the caller's variable keeps what it held. The same goes for IN2_Check_MCU_status.
int IN2_Get_clock(std::int32_t*) { return 1; }
int IN2_ChangeClock(std::int32_t) { return 1; }
int IN2_GetClock(std::int32_t) { return 1; }
int IN2_Put_clock(std::int32_t) { return 1; }
int IN2_Go_WD() { return 1; }
int IN2_Check_MCU_status(std::int32_t*) { return 1; }

// From here on the exports return 0 and leave kNotSupported in the error state, which is where a
// caller finds the reason.
int IN2_Get_cv_data() { return notSupported(); }
int IN2_Set_bit_HB() { return notSupported(); }
int IN2_Set_cv_mode() { return notSupported(); }
int IN2_Get_cv_mode() { return notSupported(); }
int IN2_Search_cv_data() { return notSupported(); }
int IN2_Set_Epid() { return notSupported(); }
int IN2_Set_cv_data() { return notSupported(); }
int IN2_Get_cv_data_raw() { return notSupported(); }
int IN2_Set_cv_data_raw() { return notSupported(); }
int IN2_Get_cv_average() { return notSupported(); }
int IN2_Clear_cv_data() { return notSupported(); }
int IN2_Set_cv_base() { return notSupported(); }
int IN2_Set_ev() { return notSupported(); }
int IN2_Get_ev_code() { return notSupported(); }
int IN2_Get_ev_data() { return notSupported(); }
int IN2_Get_ev_fetch() { return notSupported(); }
int IN2_Get_ev_intr() { return notSupported(); }
int IN2_Get_ev_trg() { return notSupported(); }
int IN2_Set_ev_code() { return notSupported(); }
int IN2_Set_ev_data() { return notSupported(); }
int IN2_Set_ev_fetch() { return notSupported(); }
int IN2_Set_ev_intr() { return notSupported(); }
int IN2_Set_ev_trg() { return notSupported(); }
int IN2_Get_ev_type() { return notSupported(); }
int IN2_Check_Hbreak() { return notSupported(); }
int IN2_Set_Hbreak() { return notSupported(); }
int IN2_Get_Epid() { return notSupported(); }
int IN2_Get_HB() { return notSupported(); }
int IN2_Get_PID() { return notSupported(); }
int IN2_Get_bit_HB() { return notSupported(); }
int IN2_Get_ev_timeout() { return notSupported(); }
int IN2_Set_HB() { return notSupported(); }
int IN2_Set_PID() { return notSupported(); }
int IN2_Set_ev_timeout() { return notSupported(); }
int IN2_Set_state() { return notSupported(); }
int IN2_Set_ev_combi() { return notSupported(); }

// The trace readers fail with kNoTraceData instead, and take no arguments to check.
int IN2_Check_rtt_isfetch() { return noTraceData(); }
int IN2_Get_rtt_bus() { return noTraceData(); }
int IN2_Get_rtt_data() { return noTraceData(); }
int IN2_Get_rtt_dasm_separate() { return noTraceData(); }
int IN2_Get_rtt_data_separate() { return noTraceData(); }

}
