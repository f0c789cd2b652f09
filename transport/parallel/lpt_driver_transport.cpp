#include "transport/parallel/lpt_driver_transport.h"

#include "transport/deadline.h"
#include "transport/parallel/lpt_port.h"
#include "transport/transport_error.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kConstructorTimeOut = 4000;
constexpr int kFirstKind = 6;
constexpr int kDetectKind = 10;
// Between reads that found nothing, so a waiting receive does not spin.
constexpr auto kReadPause = 1ms;

std::uint16_t answer16(const std::vector<std::uint8_t>& reply) {
    return static_cast<std::uint16_t>(reply[0] | (reply[1] << 8));
}

}  // namespace

LptDriverTransport::LptDriverTransport() : semaphore_(ipc::NamedSemaphore::open(kLptDriverSemaphoreName)) {
    timeOut_ = kConstructorTimeOut;
}

LptDriverTransport::~LptDriverTransport() {
    if (semaphore_) semaphore_->release();
}

int LptDriverTransport::Open(int kind, const char*, int number) {
    if (kind < kFirstKind || kind > kDetectKind) return fail(error::kWrongKind);
    const auto base = lpt::portBase(number);
    if (!base) return fail(error::kBadSetting);
    if (!semaphore_ || device_.isOpen()) return fail(error::kCannotConnect);
    if (!semaphore_->wait(1ms)) return fail(error::kTargetInUse);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    if (!device_.open(lpt::driverDeviceName(*base))) {
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    lpt::Mode mode = lpt::modeOfOffset(kind - kFirstKind);
    if (kind == kDetectKind) {
        const auto best = device_.control(lpt::request::kBestMode, {}, 2);
        mode = best && best->size() == 2 ? lpt::bestModeAnswer(answer16(*best)) : lpt::Mode::Nibble;
    }
    const std::uint8_t code[2] = {static_cast<std::uint8_t>(mode), 0};
    if (!device_.control(lpt::request::kSetMode, code, 0)) {
        device_.close();
        semaphore_->release();
        return fail(error::kCannotConnect);
    }
    openKind_ = kFirstKind + static_cast<int>(mode);
    return 1;
}

int LptDriverTransport::Close() {
    device_.close();
    if (semaphore_) semaphore_->release();
    return 1;
}

int LptDriverTransport::Send(const char* data, int length) {
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    std::size_t sent = 0;
    const auto total = static_cast<std::size_t>(std::max(length, 0));
    while (sent < total) {
        const auto taken = device_.write({bytes + sent, total - sent});
        if (!taken) return fail(error::kCannotSend);
        sent += *taken;
        if (sent < total && deadline.passed()) return fail(error::kTimeOut);
    }
    return 1;
}

int LptDriverTransport::Receive(char* buffer, int length) {
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    const auto asked = static_cast<std::uint32_t>(std::max(length, 0));
    for (;;) {
        const auto got = device_.read(asked);
        if (!got) return fail(error::kCannotReceive);
        if (!got->empty() || asked == 0) {
            std::memcpy(buffer, got->data(), got->size());
            lastReceiveSize_ = static_cast<std::int32_t>(got->size());
            return got->size() == asked ? 1 : fail(error::kShortBlock);
        }
        if (deadline.passed()) return fail(error::kTimeOut);
        std::this_thread::sleep_for(kReadPause);
    }
}

int LptDriverTransport::Poll(int* pending) {
    *pending = 0;
    const auto answer = device_.control(lpt::request::kPoll, {}, 2);
    if (!answer || answer->size() != 2) return 0;
    *pending = answer16(*answer) == 1 ? 1 : 0;
    return 1;
}

int LptDriverTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    device_.setTimeOut(std::chrono::milliseconds(timeOut_));
    return 1;
}

}  // namespace qel::transport
