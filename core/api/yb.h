// The monitor-protocol primitives under the names the macro engine binds.
// Each passes its arguments to the in3_ primitive of the same name and shares
// its state: a macro program's commands must not interleave with the core's.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
QEL_EXPORT void YB_send_command(std::uint16_t code);
QEL_EXPORT void YB_send_byte(char c);
QEL_EXPORT void YB_send_hex(std::uint32_t value, std::int32_t digits);
QEL_EXPORT std::int32_t YB_send_action();
QEL_EXPORT char YB_receive_state();
QEL_EXPORT char YB_receive_byte();
QEL_EXPORT std::uint32_t YB_receive_hex(std::int32_t digits);
QEL_EXPORT std::int32_t YB_send_bin_init();
QEL_EXPORT std::int32_t YB_receive_bin_init();
QEL_EXPORT std::int32_t YB_send_bin_action();
QEL_EXPORT std::int32_t YB_send_bin_char(char c, std::uint32_t* sum);
QEL_EXPORT std::int32_t YB_send_bin_byte(std::uint8_t byte, std::uint32_t* sum);
QEL_EXPORT std::int32_t YB_send_bin_checksum(std::uint32_t sum, std::int32_t digits);
QEL_EXPORT char YB_receive_bin_state();
QEL_EXPORT std::uint8_t YB_receive_bin_byte(std::uint32_t* sum);
QEL_EXPORT void YB_receive_bin_checksum(std::uint32_t sum, std::int32_t digits);
QEL_EXPORT std::int32_t YB_receive_bin_end();
// MonitorState word 3: the target runs.
QEL_EXPORT std::int32_t YB_Check_Info_Run();
// Sets MonitorState word 4; 0 makes the next register read ask the monitor.
QEL_EXPORT void YB_Put_Info_RegNew(std::int32_t valid);
}
