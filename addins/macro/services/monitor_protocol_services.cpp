// The monitor protocol's frame primitives (INT 60 to 76): each calls the
// engine's bound primitive of the same name and writes its outputs back.
#include "addins/macro/services/service_families.h"

namespace qel::macro {
// Only the low 16 bits of the argument reach the primitive, so 0x12345 is passed on as 0x2345. The
// program gets 1 once the primitive has been called, and 0 with error 16252 recorded when the
// engine has none bound.
std::uint32_t SvcSendCommand(ServiceCall& call) {
    const std::uint32_t code = call.arg(0);
    if (!bound(call, call.engine().YB_send_command)) return 0;
    call.engine().YB_send_command(static_cast<std::uint16_t>(code));
    return 1;
}

// The argument is a full word of which the low 8 bits are passed on: 0x141 sends the same
// character as 0x41.
std::uint32_t SvcSendByte(ServiceCall& call) {
    const std::uint32_t c = call.arg(0);
    if (!bound(call, call.engine().YB_send_byte)) return 0;
    call.engine().YB_send_byte(static_cast<char>(c));
    return 1;
}

// The value goes on unchanged as 32 bits; the digit count is reread as signed, so 0xFFFFFFFF
// arrives as -1. No range is checked here.
std::uint32_t SvcSendHex(ServiceCall& call) {
    const std::uint32_t value = call.arg(0), digits = call.arg(1);
    if (!bound(call, call.engine().YB_send_hex)) return 0;
    call.engine().YB_send_hex(value, static_cast<std::int32_t>(digits));
    return 1;
}

// Takes no argument, so the bound check is the one thing that can make it give 0.
std::uint32_t SvcSendAction(ServiceCall& call) {
    if (!bound(call, call.engine().YB_send_action)) return 0;
    call.engine().YB_send_action();
    return 1;
}

std::uint32_t SvcReceiveState(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    if (!bound(call, call.engine().YB_receive_state)) return 0;
    // Narrowing to an unsigned byte before widening keeps the upper 24 bits of the stored word
    // zero. A result of -1 held in a signed char is stored as 255, not as 0xFFFFFFFF.
    call.putWord(out, static_cast<std::uint8_t>(call.engine().YB_receive_state()));
    return 1;
}

// The byte goes to the address in argument 0 and the return value tells only whether the primitive
// was there to call, so a received 0 is not mistaken for a failure.
std::uint32_t SvcReceiveByte(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    if (!bound(call, call.engine().YB_receive_byte)) return 0;
    call.putWord(out, static_cast<std::uint8_t>(call.engine().YB_receive_byte()));
    return 1;
}

// The word is stored as the primitive gives it, without the narrowing to a byte that
// SvcReceiveByte does.
std::uint32_t SvcReceiveHex(ServiceCall& call) {
    const std::uint32_t out = call.arg(0), digits = call.arg(1);
    if (!bound(call, call.engine().YB_receive_hex)) return 0;
    call.putWord(out, call.engine().YB_receive_hex(static_cast<std::int32_t>(digits)));
    return 1;
}

std::uint32_t SvcReceiveBinState(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    if (!bound(call, call.engine().YB_receive_bin_state)) return 0;
    // The state is cut to 8 bits like that of SvcReceiveState, so the program compares it with
    // values from 0 to 255.
    call.putWord(out, static_cast<std::uint8_t>(call.engine().YB_receive_bin_state()));
    return 1;
}

std::uint32_t SvcReceiveBinByte(ServiceCall& call) {
    const std::uint32_t out = call.arg(0), sumAddress = call.arg(1);
    if (!bound(call, call.engine().YB_receive_bin_byte)) return 0;
    // The running checksum lives in program memory. It is loaded into a local, updated by the
    // primitive through the pointer and stored again below, so a program that passes the same
    // address on each call carries the sum through a whole block.
    std::uint32_t sum = call.word(sumAddress);
    const std::uint32_t value = call.engine().YB_receive_bin_byte(&sum);
    call.putWord(out, value);
    // The sum is stored after the value, so if both addresses are the same word, the sum is what
    // remains there.
    call.putWord(sumAddress, sum);
    return 1;
}

// Here the sum is the argument itself, not an address as in SvcReceiveBinByte, and nothing is
// written back to the program.
std::uint32_t SvcReceiveBinChecksum(ServiceCall& call) {
    const std::uint32_t sum = call.arg(0), digits = call.arg(1);
    if (!bound(call, call.engine().YB_receive_bin_checksum)) return 0;
    call.engine().YB_receive_bin_checksum(sum, static_cast<std::int32_t>(digits));
    return 1;
}

std::uint32_t SvcReceiveBinEnd(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    if (!bound(call, call.engine().YB_receive_bin_end)) return 0;
    // The result is widened to a full word without a cut to 8 bits, so a negative one would keep
    // its sign bits in the stored word.
    call.putWord(out, static_cast<std::uint32_t>(call.engine().YB_receive_bin_end()));
    return 1;
}

std::uint32_t SvcSendBinAction(ServiceCall& call) {
    if (!bound(call, call.engine().YB_send_bin_action)) return 0;
    call.engine().YB_send_bin_action();
    return 1;
}

// The sum is read, updated and written back as in SvcReceiveBinByte; the character itself is cut
// to its low 8 bits.
std::uint32_t SvcSendBinChar(ServiceCall& call) {
    const std::uint32_t c = call.arg(0), sumAddress = call.arg(1);
    if (!bound(call, call.engine().YB_send_bin_char)) return 0;
    std::uint32_t sum = call.word(sumAddress);
    call.engine().YB_send_bin_char(static_cast<char>(c), &sum);
    call.putWord(sumAddress, sum);
    return 1;
}

// No checksum is touched here: the sum belongs to the program, which has to set its own word
// before the first byte that is summed.
std::uint32_t SvcSendBinInit(ServiceCall& call) {
    if (!bound(call, call.engine().YB_send_bin_init)) return 0;
    call.engine().YB_send_bin_init();
    return 1;
}

std::uint32_t SvcReceiveBinInit(ServiceCall& call) {
    if (!bound(call, call.engine().YB_receive_bin_init)) return 0;
    call.engine().YB_receive_bin_init();
    return 1;
}

// Differs from SvcSendBinChar in the primitive called and in passing the byte as unsigned, so 0xFF
// goes on as 255.
std::uint32_t SvcSendBinByte(ServiceCall& call) {
    const std::uint32_t byte = call.arg(0), sumAddress = call.arg(1);
    if (!bound(call, call.engine().YB_send_bin_byte)) return 0;
    std::uint32_t sum = call.word(sumAddress);
    call.engine().YB_send_bin_byte(static_cast<std::uint8_t>(byte), &sum);
    call.putWord(sumAddress, sum);
    return 1;
}

// Takes the finished sum by value, so the program passes the content of the word that the byte
// services kept up to date, not its address.
std::uint32_t SvcSendBinChecksum(ServiceCall& call) {
    const std::uint32_t sum = call.arg(0), digits = call.arg(1);
    if (!bound(call, call.engine().YB_send_bin_checksum)) return 0;
    call.engine().YB_send_bin_checksum(sum, static_cast<std::int32_t>(digits));
    return 1;
}

}  // namespace qel::macro
