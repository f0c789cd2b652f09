// The text and binary frame primitives, as exported.
#include "core/api/in3.h"
#include "core/target/monitor/exports/export_support.h"
#include "core/target/monitor/monitor.h"

using qel::core::monitor::exported;
using qel::core::monitor::monitor;

namespace {
// Lets a caller build and read monitor frames piece by piece, passing each step to the text
// protocol or the binary protocol of the one shared monitor. No frame state is kept here, so the
// order of calls is up to the caller and has its effect inside those two objects. Link states come
// back as 1 for ready, 0 for failed and -1 for interrupted, and a send that had nothing to send
// can give the code of '{' instead.
auto& protocol() { return monitor().context.protocol; }
auto& binary() { return monitor().context.binary; }
}  // namespace

extern "C" {

void in3_send_command(std::uint16_t code) { protocol().sendCallersCommand(code); }
void in3_send_byte(char c) { protocol().sendByte(c); }
void in3_send_hex(std::uint32_t value, std::int32_t digits) { protocol().sendHex(value, digits); }
std::int32_t in3_send_action() { return exported(protocol().sendCallersAction()); }
char in3_receive_state() { return exported(protocol().receiveState()); }
char in3_receive_byte() { return protocol().receiveByte(); }
std::uint32_t in3_receive_hex(std::int32_t digits) { return protocol().receiveHex(digits); }
std::uint32_t in3_wait_msec(std::uint32_t milliseconds) { return protocol().waitMsec(milliseconds); }

std::int32_t in3_send_bin_init() { return exported(binary().sendBinInit()); }
std::int32_t in3_receive_bin_init() { return exported(binary().receiveBinInit()); }
std::int32_t in3_send_bin_action() { return exported(binary().sendCallersBinAction()); }
std::int32_t in3_send_bin_char(char c, std::uint32_t* sum) { return exported(binary().sendBinChar(c, sum)); }
// The running sum belongs to the caller: it goes in by pointer here and by value to the checksum
// call, and nothing at this layer clears it between frames.
std::int32_t in3_send_bin_byte(std::uint8_t byte, std::uint32_t* sum) {
    return exported(binary().sendBinByte(byte, sum));
}
std::int32_t in3_send_bin_checksum(std::uint32_t sum, std::int32_t digits) {
    return exported(binary().sendBinChecksum(sum, digits));
}
// The data pointer and count go down as given, with no null or size check at this layer.
std::int32_t in3_put_hex_data(std::uint32_t address, std::uint32_t count, const std::uint8_t* data) {
    return exported(binary().putHexData(address, count, data));
}
char in3_receive_bin_state() { return exported(binary().receiveBinState()); }
std::uint8_t in3_receive_bin_byte(std::uint32_t* sum) { return binary().receiveBinByte(sum); }
void in3_receive_bin_checksum(std::uint32_t sum, std::int32_t digits) {
    binary().receiveBinChecksum(sum, digits);
}
std::int32_t in3_receive_bin_end() { return exported(binary().receiveBinEnd()); }

}
