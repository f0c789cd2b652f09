// Protection and memory-map exports.
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/exports/export_support.h"

using qel::core::control::targetControl;

extern "C" {

int IN2_Set_protect(std::uint32_t start, std::uint32_t end, char attribute) {
    return targetControl().protection().set(start, end, attribute);
}
int IN2_Set_protect_base(std::uint32_t address) { return targetControl().protection().setBase(address); }
int IN2_Get_protect(std::uint32_t* end, char* attribute, std::int32_t* status, std::int32_t mode) {
    return targetControl().protection().get(end, attribute, status, mode);
}
int IN2_Get_protect_base(std::uint32_t* base) { return targetControl().protection().getBase(base); }
int IN2_Put_map(std::int32_t area, char attribute, std::uint32_t* reply) {
    // Starts as answered, so a put that returns without setting the state reports kAnsweredOk in
    // the reply; the return value must be read as well.
    auto state = qel::core::monitor::kAnsweredOk;
    const int done = targetControl().map().put(area, attribute, state);
    // The reply is written on failure too. The cast to unsigned char keeps it within 0 to 255:
    // without it, a negative char would widen to a value such as 0xFFFFFFFF.
    if (reply) *reply = static_cast<unsigned char>(qel::core::monitor::exported(state));
    return done;
}
int IN2_Get_map(std::int32_t area, char* attribute) { return targetControl().map().get(area, attribute); }

}
