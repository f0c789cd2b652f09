// The second layer's set-up, clock, checks, status and time exports.
#include "core/api/in2.h"
#include "core/out_parameter.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_tables.h"
#include "core/target/control/value_checks.h"

#include <algorithm>

using qel::core::putOut;

namespace ctl = qel::core::control;
using ctl::targetControl;

namespace {

// Both time conversions below take their clock from here, so that splitting and joining use the
// same rate. Measurement::data forms its clock with the same expression; a change to the rule for
// download method 6 has to be made there too.
double conversionClock() {
    auto& t = targetControl();
    return t.clock().effective(t.serviceInfo(ctl::kServiceDownloadMethod) == 6);
}

}  // namespace

extern "C" {

// Passes on the result of the set-up object's init unchanged.
int IN2_Init() { return targetControl().setup().init(); }

// The bool of the clock becomes the 1 or 0 of the C interface; IN2_Get_RCLK hands back the clock's
// own value without a success flag.
int IN2_Put_RCLK(double mhz) { return targetControl().clock().put(mhz) ? 1 : 0; }
double IN2_Get_RCLK() { return targetControl().clock().get(); }

int IN2_Set_WatchDogTimer(std::int32_t flag, std::uint32_t start) {
    return targetControl().setup().setWatchdog(flag, start);
}
// The setter's outcome is not looked at, so this returns 1 for any address. IN2_Set_WatchDogTimer,
// in contrast, passes on a result of its own.
int IN2_Set_WDTStartAddr(std::uint32_t address) {
    targetControl().setup().setWatchdogStart(address);
    return 1;
}
int IN2_Get_WDTStartAddr(std::uint32_t* address) {
    putOut(address, targetControl().setup().watchdogStart());
    return 1;
}

int IN2_Get_lan_config(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port, std::uint32_t* fourth) {
    return targetControl().setup().getLan(address, mask, port, fourth);
}
int IN2_Put_lan_config(std::uint32_t address, std::uint32_t mask, std::uint32_t port, std::uint32_t fourth) {
    return targetControl().setup().putLan(address, mask, port, fourth);
}
int in2_get_emu_mem_size(char* size) { return targetControl().setup().emulationSize(size); }
int in2_get_emem_data(std::uint32_t* words) { return targetControl().setup().getEmulation(words); }
int in2_set_emem_data(const std::uint32_t* words) { return targetControl().setup().setEmulation(words); }
int in2_get_mcu_status(std::int32_t* b0, std::int32_t* b1, std::int32_t* b2, std::int32_t* b3, std::int32_t* b4) {
    return targetControl().setup().mcuStatus(b0, b1, b2, b3, b4);
}
int in2_set_dbg_data(const QelDebugDataRecord* record) {
    // This is the only argument check made here; the contents of the record go on to setDebugData
    // as they are.
    if (!record) return 0;
    ctl::DebugDataRecord r;
    // The copy runs over the length of the interface record's array, so the internal array must be
    // at least as long. The two record types are kept apart, and a field added to one has to be
    // added to the other and copied here.
    std::copy(std::begin(record->addresses), std::end(record->addresses), r.addresses.begin());
    r.first = record->first;
    r.second = record->second;
    r.last = record->last;
    return targetControl().setup().setDebugData(r);
}

// The check exports from here to IN2_check_readwrite leave the rule to the value checks and only
// turn the bool into 1 or 0. They touch no target state of their own.
int IN2_check_address(std::uint32_t address) { return ctl::checkAddress(address) ? 1 : 0; }
int IN2_check_pass(std::int32_t count) { return ctl::checkPass(count) ? 1 : 0; }
int IN2_check_data(std::uint32_t data) { return ctl::checkData(data) ? 1 : 0; }
int IN2_check_mask_data(std::uint32_t data) { return ctl::checkMaskData(data) ? 1 : 0; }
int IN2_check_bit(std::int32_t bit) { return ctl::checkBit(bit) ? 1 : 0; }
int IN2_check_compare(char c) { return ctl::checkCompare(c) ? 1 : 0; }
int IN2_check_readwrite(char c) { return ctl::checkReadWrite(c) ? 1 : 0; }

int IN2_Get_RunStatus(std::int32_t selector, std::int32_t* value) {
    return targetControl().runStatus().field(selector, value);
}
// Takes the reason from the run status, unlike IN1_Get_Break_reason, which answers 0.
int IN2_Get_Break_reason(std::int32_t* first, std::int32_t* second, std::int32_t* third) {
    return targetControl().runStatus().breakReason(first, second, third);
}
// The search for the return instruction before the address ends at the
// address whatever it finds.
std::uint32_t IN2_Get_Func_LastCodeAddr(std::uint32_t address) { return address; }

// Splits a cycle count into time parts at the current conversion clock. The answer therefore
// changes when the clock or the download method is changed, even for the same count.
int IN2_convert_time(double cycles, std::uint32_t* hours, std::uint32_t* minutes, std::uint32_t* seconds,
                     std::uint32_t* milliseconds, std::uint32_t* microseconds, std::uint32_t* nanoseconds) {
    ctl::TimeParts p;
    const bool ok = ctl::TargetClock::split(cycles, conversionClock(), p);
    // The parts are handed out before success is reported, so on a return of 0 the outputs have
    // been written all the same and hold whatever split left in them. Each part is narrowed to 32
    // bits.
    putOut(hours, static_cast<std::uint32_t>(p.hours));
    putOut(minutes, static_cast<std::uint32_t>(p.minutes));
    putOut(seconds, static_cast<std::uint32_t>(p.seconds));
    putOut(milliseconds, static_cast<std::uint32_t>(p.milliseconds));
    putOut(microseconds, static_cast<std::uint32_t>(p.microseconds));
    putOut(nanoseconds, static_cast<std::uint32_t>(p.nanoseconds));
    return ok ? 1 : 0;
}

int IN2_reverse_convert_time(double* cycles, std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds,
                             std::uint32_t milliseconds, std::uint32_t microseconds, std::uint32_t nanoseconds) {
    // The parts are given by position, so their order here must stay that of the fields of
    // TimeParts, from hours down to nanoseconds. The inputs are not range-checked here, and the
    // call returns 1 whatever join gives.
    putOut(cycles, ctl::TargetClock::join(conversionClock(),
                                       {hours, minutes, seconds, milliseconds, microseconds, nanoseconds}));
    return 1;
}

// Reports 0 in all five places without asking the target.
int IN2_Measuretime(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d, std::int32_t* e) {
    for (std::int32_t* p : {a, b, c, d, e}) putOut(p, 0);
    return 1;
}

int IN2_Measure_cycle(std::uint32_t* record) {
    // The record is two words long and both become 0; null is accepted and also returns 1.
    if (record) record[0] = record[1] = 0;
    return 1;
}

}
