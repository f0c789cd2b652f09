#include "addins/rtos/kntrace/kernel_trace_core.h"

namespace qel::rtos {

namespace {

// The core declares these calls without parameters; the generic function
// pointer type carries them to the type they are called with.
template <typename Typed, typename Bound>
Typed typedCall(Bound bound) {
    return reinterpret_cast<Typed>(reinterpret_cast<void (*)()>(bound));
}

}  // namespace

int getRttData(const RtosCoreFunctions& core, std::uint32_t cycle, QelTraceRecord& out) {
    if (!core.IN2_Get_rtt_data) return 0;
    return typedCall<GetRttDataFn>(core.IN2_Get_rtt_data)(cycle, &out);
}

int setEv(const RtosCoreFunctions& core, std::int32_t* table, std::uint32_t event, const EventEntry& v) {
    if (!core.IN2_Set_ev) return 0;
    return typedCall<SetEvFn>(core.IN2_Set_ev)(table, event, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                                      v[8], v[9], v[10], v[11], v[12]);
}

int setEvCombi(const RtosCoreFunctions& core, QelCombinationRecord* record, std::uint32_t logic,
               std::uint32_t* first, std::uint32_t* second) {
    if (!core.IN2_Set_ev_combi) return 0;
    return typedCall<SetEvCombiFn>(core.IN2_Set_ev_combi)(record, logic, first, second);
}

}  // namespace qel::rtos
