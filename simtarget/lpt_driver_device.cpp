/*
 * Passes a driver's requests on to whichever emulator selected_ names. A write goes straight into
 * that emulator's monitor session, and what the session returns gathers in its output until reads
 * fetch it. In a chain nothing is selected at first (-1), and polls, reads and writes fail until a
 * select request names an emulator. Selection and output belong to the device and not to a client,
 * so they outlast attach and detach.
 */
#include "simtarget/lpt_driver_device.h"

#include <algorithm>

namespace qel::sim {

namespace lpt = transport::lpt;

namespace {

std::vector<uint8_t> word16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

LptDriverDevice::LptDriverDevice(const SimOptions& options, std::vector<lpt::Mode> modes, int emulators)
    : modes_(std::move(modes)), chain_(emulators > 1) {
    // A count below 1 still builds one emulator, so index 0 exists without a chain.
    for (int i = 0; i < std::max(emulators, 1); ++i) emulators_.push_back(std::make_unique<Emulator>(options));
    selected_ = chain_ ? -1 : 0;
}

LptDriverDevice::~LptDriverDevice() = default;

bool LptDriverDevice::attach(int) { return true; }
void LptDriverDevice::detach(int) {}

LptDriverDevice::Emulator* LptDriverDevice::selected() {
    return selected_ >= 0 && selected_ < int(emulators_.size()) ? emulators_[std::size_t(selected_)].get() : nullptr;
}

device::DeviceReply LptDriverDevice::control(const device::DeviceRequest& request) {
    const auto& in = request.data;
    switch (request.code) {
    case lpt::request::kBestMode:
        if (modes_.empty()) return {};
        return {true, word16(static_cast<uint16_t>(modes_.front()))};
    case lpt::request::kSetMode: {
        if (in.size() != 2 || in[1] != 0) return {};
        // Only checks the mode against the offered ones; nothing is stored, and reads and writes
        // run alike in each mode.
        const bool offered = std::find(modes_.begin(), modes_.end(), lpt::Mode(in[0])) != modes_.end();
        return {offered, {}};
    }
    case lpt::request::kPoll: {
        Emulator* e = selected();
        return {e != nullptr, word16(e && !e->output.empty() ? 1 : 0)};
    }
    case lpt::request::kInitChain:
        selected_ = chain_ ? -1 : 0;
        return {true, {}};
    case lpt::request::kSelect: {
        if (in.size() != 8) return {};
        // The index is the first four of the eight bytes, low byte first: 02 00 00 00 names the
        // third emulator. It is checked against the list before selected_ changes, so a refused
        // select keeps the old selection.
        const uint32_t index = in[0] | (in[1] << 8) | (in[2] << 16) | (uint32_t(in[3]) << 24);
        if (index >= emulators_.size()) return {};
        selected_ = int(index);
        return {true, {}};
    }
    case lpt::request::kEndTurn:
        if (chain_) selected_ = -1;
        return {true, {}};
    case lpt::request::kQueryChain: {
        std::vector<uint8_t> out;
        put32(out, uint32_t(emulators_.size()));
        // With no emulator selected, the -1 goes out as FF FF FF FF.
        put32(out, uint32_t(selected_));
        put32(out, 0);
        return {true, out};
    }
    case lpt::request::kReleasePort: return {true, {}};
    default: return {};
    }
}

device::DeviceReply LptDriverDevice::handle(int, const device::DeviceRequest& request) {
    switch (request.operation) {
    case device::Operation::Control: return control(request);
    case device::Operation::Write: {
        Emulator* e = selected();
        if (!e) return {};
        e->output += e->board.session.receive(request.data);
        std::vector<uint8_t> taken;
        // The reply is the number of bytes taken, which is the whole request: 300 bytes answer 2C
        // 01 00 00.
        put32(taken, uint32_t(request.data.size()));
        return {true, taken};
    }
    case device::Operation::Read: {
        Emulator* e = selected();
        if (!e) return {};
        // An empty output makes a successful read of no bytes. What exceeds replyLimit stays for
        // the next read, and the session is told only of the bytes handed out.
        const std::size_t size = std::min<std::size_t>(e->output.size(), request.replyLimit);
        device::DeviceReply reply{true, {e->output.begin(), e->output.begin() + std::ptrdiff_t(size)}};
        e->output.erase(0, size);
        e->board.session.handedOut(size);
        return reply;
    }
    default: return {};
    }
}

}  // namespace qel::sim
