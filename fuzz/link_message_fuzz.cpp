// Feeds arbitrary bytes to the readers of the peripheral links' messages: the
// LAN emulator's datagrams and query answers on both sides, and the device
// socket's requests and replies together with the simulated USB device and
// parallel peripheral that answer them. Nothing may crash, read past its
// input or hand out more than a request allows.
#include "platform/device/device_message.h"
#include "simtarget/lan_emulator.h"
#include "simtarget/lpt_port_device.h"
#include "simtarget/simulated_board.h"
#include "simtarget/usb_device.h"
#include "transport/udp/lan_datagram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

qel::sim::SimulatedBoard& board() {
    static qel::sim::SimulatedBoard b{qel::sim::SimOptions{}};
    return b;
}

void lanDatagrams(std::span<const std::uint8_t> input) {
    namespace lan = qel::transport::lan;
    if (const auto header = lan::decode(input); header && lan::payloadOf(input).size() > lan::kMaxPayload) std::abort();
    (void)lan::decodeQueryAnswer(input);
    static qel::sim::LanEmulator emulator(board().session, true);
    const qel::sim::LanPeer peer{0x7F000001, static_cast<std::uint16_t>(input.empty() ? 1 : input[0] & 3)};
    for (const auto& answer : emulator.onData(input, peer))
        if (!lan::decode(answer)) std::abort();
    (void)emulator.onQuery(input, peer);
}

void deviceMessages(std::span<const std::uint8_t> input) {
    namespace device = qel::device;
    if (input.size() >= device::kLengthSize) {
        std::array<std::uint8_t, device::kLengthSize> head{};
        for (std::size_t i = 0; i < head.size(); ++i) head[i] = input[i];
        (void)device::messageLength(head);
    }
    (void)device::decodeReply(input);
    const auto request = device::decodeRequest(input);
    if (!request) return;
    static qel::sim::UsbDevice usb(board().session);
    static const bool attached = usb.attach(1);
    (void)attached;
    const auto reply = usb.handle(1, *request);
    if (reply.data.size() > request->replyLimit) std::abort();
    // The parallel peripheral's state machine under any order of register accesses.
    static qel::sim::LptPortDevice port(board().session, 0x378, qel::sim::SimOptions{}.lptModes);
    (void)port.handle(1, *request);
    if (const auto again = device::encodeRequest(*request); !again || !device::decodeRequest(std::span(*again).subspan(4)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1)
        lanDatagrams(input);
    else
        deviceMessages(input);
    return 0;
}
