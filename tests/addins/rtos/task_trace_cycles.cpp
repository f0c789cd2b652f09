/*
 * Prepares what a task trace test needs: bus records made from a list of task switches, a settings
 * section with known keys, and a core table whose trace calls go to the fake. The three functions
 * don't call each other and can be used in any order. The records and the table are returned by
 * value, while the settings go into the application's current profile, so a test has to choose its
 * profile file before storing them.
 */
#include "tests/addins/rtos/task_trace_cycles.h"

#include "addins/rtos/tasktrace/rtos_information.h"
#include "core/target/trace/trace_record.h"
#include "host/frame/profile/profile_functions.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"

namespace qel::rtos::test {

namespace bit = qel::core::trace::bit;

std::vector<QelTraceRecord> pidWrites(std::uint32_t address, PidWrite kind, const std::vector<PidSwitch>& writes) {
    std::vector<QelTraceRecord> cycles;
    for (const PidSwitch& w : writes) {
        // Value initialisation zeroes the fields that the switch below leaves alone.
        QelTraceRecord r{};
        r.time = w.time;
        switch (kind) {
            case PidWrite::Byte:
                r.address = address;
                r.data = w.id & 0xFF;
                r.status = bit::kWrite | bit::kByteBus;
                break;
            case PidWrite::EvenWord:
                // Clearing bit 0 gives the word's address: 0x4001 becomes 0x4000.
                r.address = address & ~1u;
                r.data = w.id & 0xFFFF;
                r.status = bit::kWrite;
                break;
            case PidWrite::OddLane:
                r.address = address | 1u;
                // The byte sits in the upper half of the 16-bit data: id 0x123 is cut to 0x23 and
                // recorded as 0x2300, at an address with bit 0 set.
                r.data = (w.id & 0xFF) << 8;
                r.status = bit::kWrite | bit::kByteLane;
                break;
        }
        cycles.push_back(r);
    }
    return cycles;
}

void storeRtosInformation(const char* address, const char* size, const char* entry) {
    // A null key deletes the whole section, so no key from an earlier call survives. An empty
    // text, unlike a null one, is then stored as a key that is present but empty.
    AfxWriteProfileString(kRtosInfoSection, nullptr, nullptr, nullptr);
    if (address) AfxWriteProfileString(kRtosInfoSection, kPidAddressKey, address, nullptr);
    if (size) AfxWriteProfileString(kRtosInfoSection, kPidSizeKey, size, nullptr);
    if (entry) AfxWriteProfileString(kRtosInfoSection, kTaskEntryKey, entry, nullptr);
}

RtosCoreFunctions withFakeTrace(const RtosCoreFunctions& real) {
    const RtosCoreFunctions fake = fakeTraceCore().functions();
    // Starting from a copy of the real table leaves the caller's table untouched and keeps the
    // real function in every entry not overwritten below.
    RtosCoreFunctions mixed = real;
    mixed.IN2_Get_rtt_area = fake.IN2_Get_rtt_area;
    mixed.IN2_Get_rtt_data = fake.IN2_Get_rtt_data;
    mixed.IN2_Get_Rm = fake.IN2_Get_Rm;
    mixed.IN2_Set_Rm = fake.IN2_Set_Rm;
    mixed.IN2_Get_rp_mode = fake.IN2_Get_rp_mode;
    mixed.IN2_Set_rp_mode = fake.IN2_Set_rp_mode;
    mixed.IN3_Get_Event_RP = fake.IN3_Get_Event_RP;
    mixed.IN2_Get_Combi_RP = fake.IN2_Get_Combi_RP;
    mixed.IN2_Get_rtt_write_condition = fake.IN2_Get_rtt_write_condition;
    mixed.IN2_Set_rtt_write_condition = fake.IN2_Set_rtt_write_condition;
    mixed.IN2_Set_ev_data = fake.IN2_Set_ev_data;
    mixed.IN2_Get_ev_data = fake.IN2_Get_ev_data;
    mixed.IN2_Set_ev = fake.IN2_Set_ev;
    mixed.IN2_Set_ev_combi = fake.IN2_Set_ev_combi;
    mixed.IN2_Set_Logic = fake.IN2_Set_Logic;
    mixed.IN2_Rtt_Stop = fake.IN2_Rtt_Stop;
    mixed.IN2_Rtt_Clear = fake.IN2_Rtt_Clear;
    mixed.IN2_Rtt_Restart = fake.IN2_Rtt_Restart;
    return mixed;
}

}  // namespace qel::rtos::test
