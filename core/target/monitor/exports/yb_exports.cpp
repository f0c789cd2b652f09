// Second names of the protocol primitives for the macro engine.
#include "core/api/yb.h"

#include "core/api/in3.h"
#include "core/target/monitor/monitor.h"

using qel::core::monitor::MonitorState;
using qel::core::monitor::monitor;

extern "C" {

// Gives the macro engine its own names for the frame primitives by forwarding each one to its in3_
// twin. Conversions and return codes are therefore defined once, there, and calls from both sets
// can be mixed within a frame because they act on the same protocol objects. The last two
// functions go directly to the monitor's state instead.
void YB_send_command(std::uint16_t code) { in3_send_command(code); }
void YB_send_byte(char c) { in3_send_byte(c); }
void YB_send_hex(std::uint32_t value, std::int32_t digits) { in3_send_hex(value, digits); }
std::int32_t YB_send_action() { return in3_send_action(); }
char YB_receive_state() { return in3_receive_state(); }
char YB_receive_byte() { return in3_receive_byte(); }
std::uint32_t YB_receive_hex(std::int32_t digits) { return in3_receive_hex(digits); }
std::int32_t YB_send_bin_init() { return in3_send_bin_init(); }
std::int32_t YB_receive_bin_init() { return in3_receive_bin_init(); }
std::int32_t YB_send_bin_action() { return in3_send_bin_action(); }
std::int32_t YB_send_bin_char(char c, std::uint32_t* sum) { return in3_send_bin_char(c, sum); }
std::int32_t YB_send_bin_byte(std::uint8_t byte, std::uint32_t* sum) {
    return in3_send_bin_byte(byte, sum);
}
std::int32_t YB_send_bin_checksum(std::uint32_t sum, std::int32_t digits) {
    return in3_send_bin_checksum(sum, digits);
}
char YB_receive_bin_state() { return in3_receive_bin_state(); }
std::uint8_t YB_receive_bin_byte(std::uint32_t* sum) { return in3_receive_bin_byte(sum); }
void YB_receive_bin_checksum(std::uint32_t sum, std::int32_t digits) {
    in3_receive_bin_checksum(sum, digits);
}
std::int32_t YB_receive_bin_end() { return in3_receive_bin_end(); }

// Returns the stored state word as it is and sends nothing to the target.
std::int32_t YB_Check_Info_Run() { return monitor().context.state[MonitorState::TargetRunning]; }
void YB_Put_Info_RegNew(std::int32_t valid) {
    // Changes only the flag, not register contents, and keeps the caller's number without reducing
    // it to 0 or 1.
    monitor().context.state[MonitorState::RegistersValid] = valid;
}

}
