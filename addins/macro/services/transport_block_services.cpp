// Raw blocks through the transport (INT 54, 55).
#include "addins/macro/services/service_families.h"

#include <algorithm>

namespace qel::macro {
namespace {

constexpr std::int32_t kMaxBlock = 8192;

void takeTransportError(ServiceCall& call) {
    if (call.host()) call.host()->setError(call.engine().COM_GetLastError());
}

}  // namespace

std::uint32_t SvcSendBlock(ServiceCall& call) {
    const std::uint32_t buffer = call.arg(0);
    const auto count = static_cast<std::int32_t>(call.arg(1));
    EngineFunctions& f = call.engine();
    if (!f.COM_SendBlock || !f.COM_GetLastError) return call.fail(kErrorNotConnected);
    if (count > kMaxBlock) return call.fail(kErrorOutOfRange);
    const std::int32_t length = std::max(count, 0);
    const auto bytes = call.bytes(buffer, std::uint32_t(length));
    // The core counts the answers the block's frames owe, so that its next
    // command does not read one as its own.
    if (raw_blocks::sendAndTell(f.COM_SendBlock, f.QEL_RawBlockSent, reinterpret_cast<const char*>(bytes.data()),
                                length))
        return 1;
    takeTransportError(call);
    return call.rec(0);
}

// Receives exactly the count asked for, taking short reads as they come;
// a short read that brought nothing ends the service, or a silent link
// would hold the program for ever.
std::uint32_t SvcReceiveBlock(ServiceCall& call) {
    const std::uint32_t buffer = call.arg(0);
    const auto count = static_cast<std::int32_t>(call.arg(1));
    EngineFunctions& f = call.engine();
    if (!f.COM_ReceiveBlock || !f.COM_GetLastError || !f.COM_Return_data_size) return call.fail(kErrorNotConnected);
    if (count > kMaxBlock) return call.fail(kErrorOutOfRange);
    if (count <= 0) return 1;
    std::vector<char> piece(std::size_t(count), 0);
    // However the service ends, what it read off the link is no longer owed
    // to the core's commands, though a failure stores none of it.
    raw_blocks::Gathered block(f.QEL_RawBlockTaken);
    while (std::int32_t(block.bytes.size()) < count) {
        const std::int32_t wanted = count - std::int32_t(block.bytes.size());
        if (f.COM_ReceiveBlock(piece.data(), wanted)) {
            block.bytes.append(piece.data(), std::size_t(wanted));
            break;
        }
        takeTransportError(call);
        const std::uint32_t error = call.host() ? call.host()->currentError() : 0;
        if (error != std::uint32_t(kErrorShortReceive)) return call.rec(0);
        int arrived = 0;
        f.COM_Return_data_size(&arrived);
        arrived = std::clamp(arrived, 0, wanted);
        if (arrived == 0) return call.rec(0);
        block.bytes.append(piece.data(), std::size_t(arrived));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const auto byte = static_cast<std::uint8_t>(block.bytes[std::size_t(i)]);
        call.machine().WriteMemory(buffer + std::uint32_t(i), byte, 1);
        if (!MacroMachine::validAddress(buffer + std::uint32_t(i))) break;
    }
    return 1;
}

}  // namespace qel::macro
