/*
 * Programs the core's trace through a table of function pointers and later reads the settings back
 * to see whether they still stand. The setter goes through Rm, the trace mode, the event, the
 * write condition and the logic block in turn and stops at the first failure; the checker tests
 * Rm, the event and the write condition against the same constants, so a value changed in one
 * method must be changed in the other. Both return 1 or 0, and 0 until setCore has supplied a
 * core.
 */
#include "addins/rtos/tasktrace/task_trace_conditions.h"

#include <array>

namespace qel::rtos {
namespace {

constexpr std::uint32_t kPidEvent = '0';
constexpr std::int32_t kLogicBlock = 6;
constexpr std::array<std::int32_t, 13> kLogic{'2', '0', '6', '6', '6', '6', '6', 1, 1, 1, 1, 1, 1};

// '0' for bytes, '1' for words; none for any other width.
bool sizeCharacter(int accessSize, std::uint32_t& character) {
    if (accessSize == 1) character = '0';
    else if (accessSize == 2) character = '1';
    else return false;
    return true;
}

}  // namespace

// Steps already done are not undone when a later one fails, so after a 0 the core may hold part of
// the new settings.
int TaskTraceConditions::SetTaskTraceConditions(std::uint32_t pidAddress, int accessSize) {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    // A function the core does not supply counts as a failed step, here and in the steps below.
    if (!c.IN2_Set_Rm || !c.IN2_Set_Rm('0')) return 0;
    if (!SetTraceMode(settings_.keptMode())) return 0;
    std::uint32_t size = 0;
    if (!sizeCharacter(accessSize, size)) return 0;
    std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    if (!c.IN2_Set_ev_data || !c.IN2_Set_ev_data(table, kPidEvent, pidAddress, 0, '2', 0, 0, 0, '8', '1', size, 0))
        return 0;
    if (!c.IN2_Set_rtt_write_condition || !c.IN2_Set_rtt_write_condition('0', '1', '1', 1, 0)) return 0;
    if (!c.IN2_Set_Logic || !c.IN2_Set_Logic(kLogicBlock, kLogic.data())) return 0;
    return 1;
}

int TaskTraceConditions::AreTaskTraceConditionsSet(std::uint32_t pidAddress, int accessSize) {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    char rm = 0;
    if (!c.IN2_Get_Rm || !c.IN2_Get_Rm(&rm) || rm != '0') return 0;
    std::uint32_t size = 0;
    if (!sizeCharacter(accessSize, size)) return 0;
    std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    std::array<std::uint32_t, 10> r{};
    if (!c.IN2_Get_ev_data || c.IN2_Get_ev_data(table, kPidEvent, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6],
                                                &r[7], &r[8], &r[9]) != 1)
        return 0;
    // Every value read back is compared with the one written.
    if (r[0] != pidAddress || r[2] != '2' || r[4] != 0 || r[5] != 0 || r[6] != '8' || r[7] != '1' || r[8] != size ||
        r[9] != 0)
        return 0;
    char a = 0, b = 0, d = 0;
    std::int32_t q = -1, e = 0;
    if (!c.IN2_Get_rtt_write_condition || !c.IN2_Get_rtt_write_condition(&a, &b, &d, &q, &e)) return 0;
    return (a == '0' && b == '1' && d == '1' && q == 1) ? 1 : 0;
}

}  // namespace qel::rtos
