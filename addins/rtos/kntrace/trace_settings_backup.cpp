/*
 * Saves the user's trace settings through the core's functions, replaces them with a fixed set of
 * kernel events, checks that those are still in place and puts the saved settings back.
 * SaveTraceSettings has to run before ProgramKernelTraceEvents, which overwrites the same
 * settings; RestoreTraceSettings writes whatever the backup holds, zeros if nothing was saved.
 * Programming and checking both walk kEvents and look the addresses up anew, so they agree only
 * while the symbols keep their values. A step that fails returns 0 at once and leaves the earlier
 * steps in force.
 */
#include "addins/rtos/kntrace/trace_settings_backup.h"

#include "addins/rtos/kntrace/kernel_symbols.h"

#include <cstring>

namespace qel::rtos {

namespace {

constexpr std::uint32_t kNoValue = 0;

// One programmed event: its group, character, where its addresses come
// from and the eight settings.
struct KernelEvent {
    // A bit of kKernelEventGroups. Events '1' and '2' share group 2, so they are programmed and
    // checked together or not at all.
    std::uint32_t group;
    char event;
    const char* firstSymbol;  // null: the fixed vector area
    const char* lastSymbol;   // null: 0 or the fixed area's end
    std::uint32_t lastOffset; // added to the last symbol
    // When set, lastOffset is not added.
    bool lastFromCount;       // __TCB_stat + the task count - 1
    // Passed to IN2_Set_ev_data in this order. The quoted ones are character codes, so '0' is 48
    // and not the same as a plain 0.
    std::array<std::uint32_t, 8> values;
};

// Events '0' and '3' name no last symbol, so their last address stays 0. Event '2' ends 0xFF past
// its start: with __INT_VECTOR at 0x1000 it covers 0x1000 to 0x10FF.
constexpr std::array<KernelEvent, 5> kEvents{{
    {1, '0', "__RUNtsk", nullptr, 0, false, {'2', 0, 0, 0, '8', '1', '0', 0}},
    {2, '1', nullptr, nullptr, 0, false, {'6', 0, 0, 0, '8', '0', '0', 0}},
    {2, '2', "__INT_VECTOR", "__INT_VECTOR", 0xFF, false, {'6', 0, 0, 0, '8', '0', '0', 0}},
    {4, '3', "__SYS_TRC", nullptr, 0, false, {'2', 0, 0, 0, '8', '1', '1', 0}},
    {8, '4', "__TCB_stat", "__TCB_stat", 0, true, {'6', 0, 0, 0, '8', '1', '0', 0}},
}};

constexpr std::array<std::int32_t, 13> kLogic{'2', '0', '1', '2', '3', '4', '6', 1, 1, 1, 1, 1, 1};

// Bit n stands for event '0' + n, so group 2 with its events '1' and '2' adds 2 + 4 = 6. All four
// groups give 1 + 6 + 8 + 16 = 31. A new row in kEvents needs its bit here as well.
std::uint32_t writeConditionMask() {
    std::uint32_t q = 0;
    if (kKernelEventGroups & 1) q += 1;
    if (kKernelEventGroups & 2) q += 6;
    if (kKernelEventGroups & 4) q += 8;
    if (kKernelEventGroups & 8) q += 16;
    return q;
}

// The first and last address of an event; false when a symbol is missing.
bool eventAddresses(const RtosCoreFunctions& core, const KernelEvent& e, std::uint32_t& first,
                    std::uint32_t& last) {
    if (!e.firstSymbol) {
        first = kFixedVectorBase;
        last = kFixedVectorEnd;
        return true;
    }
    if (!symbolValue(core, e.firstSymbol, first)) return false;
    last = 0;
    if (!e.lastSymbol) return true;
    if (!symbolValue(core, e.lastSymbol, last)) return false;
    if (e.lastFromCount) {
        std::uint32_t count = 0;
        if (!symbolValue(core, "__NUM_TSK", count)) return false;
        // The last address is included, hence the - 1: with __TCB_stat at 0x2000 and 8 tasks, last
        // becomes 0x2007.
        last += kernelTaskCount(count) - 1;
    } else {
        last += e.lastOffset;
    }
    return true;
}

// The events that have a last address to compare; for '0' and '3' eventAddresses gives 0. Keep
// this in step with kEvents.
bool comparesLast(char event) { return event == '1' || event == '2' || event == '4'; }

}  // namespace

int TraceSettings::SaveTraceSettings() {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    KernelTraceSettingsBackup& b = backup_;
    if (!c.IN2_Get_Rm || !c.IN2_Get_Rm(&b.stopContinue)) return 0;
    if (!c.IN2_Get_rp_mode || !c.IN2_Get_rp_mode(&b.traceMode)) return 0;
    const std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    if (!table) return 0;
    // Word 0 of the core's table is the count and the entries follow without gaps, so entry i
    // begins at word 1 + i * kEventWords. All six entries are copied whatever the count says.
    b.eventCount = static_cast<std::uint32_t>(table[0]);
    for (std::size_t i = 0; i < kTraceEvents; ++i)
        for (std::size_t w = 0; w < kEventWords; ++w)
            b.events[i][w] = static_cast<std::uint32_t>(table[1 + i * kEventWords + w]);
    if (!c.IN2_Get_rtt_write_condition ||
        !c.IN2_Get_rtt_write_condition(&b.condition[0], &b.condition[1], &b.condition[2], &b.conditionMasks[0],
                                       &b.conditionMasks[1]))
        return 0;
    const QelCombinationRecord* combination = c.IN2_Get_Combi_RP ? c.IN2_Get_Combi_RP() : nullptr;
    if (!combination) return 0;
    // The record is copied as 53 plain words. If its size changed, memcpy would overrun the array
    // or leave its tail stale, so the build stops instead.
    static_assert(sizeof(QelCombinationRecord) == kCombinationWords * sizeof(std::uint32_t));
    std::memcpy(b.combination.data(), combination, sizeof(QelCombinationRecord));
    return 1;
}

int TraceSettings::RestoreTraceSettings() {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    KernelTraceSettingsBackup& b = backup_;
    if (!c.IN2_Set_Rm || !c.IN2_Set_Rm(b.stopContinue)) return 0;
    // Set directly and not through SetKernelTraceMode, so keptMode_ still holds the kernel trace's
    // own mode the next time it is programmed.
    if (!c.IN2_Set_rp_mode || !c.IN2_Set_rp_mode(b.traceMode)) return 0;
    std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    // Entry i belongs to the event with the character '0' + i, so '0' to '5' are written back, one
    // more than kEvents uses.
    for (std::size_t i = 0; i < kTraceEvents; ++i)
        if (!setEv(c, table, static_cast<std::uint32_t>('0' + i), b.events[i])) return 0;
    if (!c.IN2_Set_rtt_write_condition ||
        !c.IN2_Set_rtt_write_condition(b.condition[0], b.condition[1], b.condition[2], b.conditionMasks[0],
                                       b.conditionMasks[1]))
        return 0;
    QelCombinationRecord* current = c.IN2_Get_Combi_RP ? c.IN2_Get_Combi_RP() : nullptr;
    return setEvCombi(c, current, b.combination[2], &b.combination[3], &b.combination[9]) ? 1 : 0;
}

int TraceSettings::SetKernelTraceMode(std::int32_t mode) {
    if (!core_ || !core_->IN2_Set_rp_mode || !core_->IN2_Set_rp_mode(mode)) return 0;
    // Reads the mode back, so that keptMode_ follows what the core reports and not merely what was
    // asked for.
    GetKernelTraceMode();
    return 1;
}

std::int32_t TraceSettings::GetKernelTraceMode() {
    // Without a core, or when the read fails, the mode kept last is returned; before any
    // successful read that is kInitialKernelTraceMode.
    std::int32_t mode = keptMode_;
    if (core_ && core_->IN2_Get_rp_mode && core_->IN2_Get_rp_mode(&mode)) keptMode_ = mode;
    return keptMode_;
}

int TraceSettings::ProgramKernelTraceEvents() {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    // KernelTraceEventsIntact expects this same '0', so the two must change together.
    if (!c.IN2_Set_Rm || !c.IN2_Set_Rm('0')) return 0;
    if (!SetKernelTraceMode(keptMode_)) return 0;
    std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    for (const KernelEvent& e : kEvents) {
        if (!(kKernelEventGroups & e.group)) continue;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (!eventAddresses(c, e, first, last)) return 0;
        const auto& v = e.values;
        if (!c.IN2_Set_ev_data ||
            !c.IN2_Set_ev_data(table, static_cast<std::uint32_t>(e.event), first, last, v[0], v[1], v[2], v[3], v[4],
                               v[5], v[6], v[7]))
            return 0;
    }
    const auto q = static_cast<std::int32_t>(writeConditionMask());
    if (!c.IN2_Set_rtt_write_condition || !c.IN2_Set_rtt_write_condition('0', '1', '1', q, 0)) return 0;
    if (!c.IN2_Set_Logic || !c.IN2_Set_Logic(6, kLogic.data())) return 0;
    return 1;
}

int TraceSettings::KernelTraceEventsIntact() {
    if (!core_) return 0;
    const RtosCoreFunctions& c = *core_;
    char rm = 0;
    if (!c.IN2_Get_Rm || !c.IN2_Get_Rm(&rm) || rm != '0') return 0;
    std::int32_t* table = c.IN3_Get_Event_RP ? c.IN3_Get_Event_RP() : nullptr;
    for (const KernelEvent& e : kEvents) {
        if (!(kKernelEventGroups & e.group)) continue;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        // Looked up again, not remembered: if a symbol has moved or the task count has changed
        // since programming, the check fails even though the core's events were left alone.
        if (!eventAddresses(c, e, first, last)) return 0;
        std::array<std::uint32_t, 10> r{};
        if (!c.IN2_Get_ev_data ||
            !c.IN2_Get_ev_data(table, static_cast<std::uint32_t>(e.event), &r[0], &r[1], &r[2], &r[3], &r[4], &r[5],
                               &r[6], &r[7], &r[8], &r[9]))
            return 0;
        // r[0] and r[1] are the addresses, and r[2] to r[9] answer to v[0] to v[7]; r[6], for
        // example, is held against v[4].
        const auto& v = e.values;
        // Every value read back is compared with the one written.
        if (r[0] != first || (comparesLast(e.event) && r[1] != last) || r[2] != v[0] || r[4] != kNoValue ||
            r[5] != kNoValue || r[6] != v[4] || r[7] != v[5] || r[8] != v[6] || r[9] != kNoValue)
            return 0;
    }
    char a = 0;
    char b = 0;
    char d = 0;
    // The expected mask is never -1, so a call that left q unwritten could not pass for a match.
    std::int32_t q = -1;
    std::int32_t e = 0;
    if (!c.IN2_Get_rtt_write_condition || !c.IN2_Get_rtt_write_condition(&a, &b, &d, &q, &e)) return 0;
    return (a == '0' && b == '1' && d == '1' && q == static_cast<std::int32_t>(writeConditionMask())) ? 1 : 0;
}

}  // namespace qel::rtos
