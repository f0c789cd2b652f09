#include "platform/device/device_driver.h"

#include "platform/device/device_channel.h"
#include "platform/device/device_socket_path.h"
#include "platform/system/socket_address.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qel::device {
namespace {

using Clock = std::chrono::steady_clock;

// Between two tries to reach a server whose queue of connections is full.
constexpr std::chrono::milliseconds kConnectRetry{5};

// A server that accepts nothing (one held still) fills its queue of
// connections; a connect then fails for now rather than waiting, so it is
// tried again, waiting as the requests do, until the time-out has passed.
bool connectWithin(int fd, const system::SocketAddress& address, std::chrono::milliseconds timeOut,
                   const ReadyWait& wait) {
    const auto end = Clock::now() + timeOut;
    for (;;) {
        if (::connect(fd, address.get(), address.size()) == 0) return true;
        if (errno != EAGAIN && errno != EINTR) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        wait(-1, 0, std::min(left, kConnectRetry));
    }
}

}  // namespace

bool DeviceDriver::open(std::string_view deviceName) {
    close();
    const auto path = deviceSocketPath(deviceName, false);
    if (!path) return false;
    system::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    std::string why;
    const auto address = system::SocketAddress::of(*path, why);
    if (!address || !connectWithin(fd.get(), *address, timeOut_, wait_)) return false;
    if (!peerIsThisUser(fd.get())) return false;
    // The server says at once whether it takes this user of the device.
    std::vector<std::uint8_t> body;
    const auto read = inbox_.next(fd.get(), MessageInbox::Clock::now() + timeOut_, wait_, body);
    const auto hello = read == MessageInbox::Read::Message ? decodeReply(body) : std::nullopt;
    if (!hello || !hello->done || hello->number != 0) {
        inbox_.clear();
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

void DeviceDriver::close() {
    fd_.reset();
    inbox_.clear();
    sent_ = answered_ = 0;
    unsettled_ = false;
    givenUp_.reset();
    lateFor_.reset();
    late_ = {};
    held_.clear();
    heldFor_.reset();
}

void DeviceDriver::keepLate(DeviceReply reply) {
    if (!givenUp_) return;
    if (givenUp_->reads) {
        // Handed out: the server holds them no more.
        if (reply.done && !reply.data.empty()) {
            if (heldFor_ != givenUp_) held_.clear();
            held_.insert(held_.end(), reply.data.begin(), reply.data.end());
            heldFor_ = std::move(givenUp_);
        }
        givenUp_.reset();
        return;
    }
    lateFor_ = std::move(givenUp_);
    givenUp_.reset();
    late_ = std::move(reply);
}

DeviceDriver::Answer DeviceDriver::answerTo(std::uint32_t number, MessageInbox::Clock::time_point end,
                                             DeviceReply& reply) {
    for (;;) {
        std::vector<std::uint8_t> body;
        switch (inbox_.next(fd_.get(), end, wait_, body)) {
        case MessageInbox::Read::TimedOut: return Answer::TimedOut;
        case MessageInbox::Read::Broken: return Answer::Broken;
        case MessageInbox::Read::Message: break;
        }
        auto decoded = decodeReply(body);
        if (!decoded || decoded->number == 0 || decoded->number > sent_) return Answer::Broken;
        answered_ = std::max(answered_, decoded->number);
        // The answer to a request given up on, however late: kept for that
        // request made again, not taken as this one's.
        if (decoded->number < number) {
            keepLate(std::move(*decoded));
            continue;
        }
        reply = std::move(*decoded);
        return Answer::Read;
    }
}

bool DeviceDriver::catchUp(std::chrono::milliseconds wait) {
    const auto end = MessageInbox::Clock::now() + wait;
    while (fd_ && owesAnswer()) {
        DeviceReply late;
        switch (answerTo(sent_, end, late)) {
        case Answer::Read: keepLate(std::move(late)); break;
        case Answer::TimedOut: return false;
        case Answer::Broken: close(); return false;
        }
    }
    return static_cast<bool>(fd_);
}

std::optional<std::vector<std::uint8_t>> DeviceDriver::request(Operation operation, std::uint32_t code,
                                                               std::span<const std::uint8_t> data,
                                                               std::uint32_t replyLimit) {
    return exchange({operation, code, {data.begin(), data.end()}, operation == Operation::Read}, replyLimit);
}

std::optional<std::vector<std::uint8_t>> DeviceDriver::exchange(Asked asked, std::uint32_t replyLimit) {
    if (!fd_) return std::nullopt;
    // A server still silent is sent nothing more: the one request it may
    // yet carry out is all that waits for it.
    if (owesAnswer() && !catchUp(timeOut_)) {
        unsettled_ = true;
        return std::nullopt;
    }
    // Data a late read handed out come before what the server holds now.
    if (heldFor_ && *heldFor_ == asked) {
        const std::size_t give = std::min<std::size_t>(held_.size(), replyLimit);
        std::vector<std::uint8_t> taken(held_.begin(), held_.begin() + std::ptrdiff_t(give));
        held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(give));
        if (held_.empty()) heldFor_.reset();
        return taken;
    }
    // Only the retry, the same request next, takes the late answer: a
    // register's value read before other requests is no longer its value.
    if (lateFor_ && !(*lateFor_ == asked)) {
        lateFor_.reset();
        late_ = {};
    }
    if (lateFor_) {
        lateFor_.reset();
        // Answered already: the server carried it out after it was given up.
        if (!late_.done) return std::nullopt;
        auto taken = std::move(late_.data);
        late_ = {};
        if (taken.size() > replyLimit) taken.resize(replyLimit);
        return taken;
    }
    const auto operation = asked.operation;
    const auto code = asked.code;
    const auto& data = asked.data;
    const auto message = encodeRequest({operation, code, replyLimit, {data.begin(), data.end()}, sent_ + 1});
    if (!message) return std::nullopt;
    const auto end = MessageInbox::Clock::now() + timeOut_;
    if (!sendMessage(fd_.get(), *message, timeOut_, wait_)) {
        // A request cut short: the server would take what comes next as its rest.
        close();
        return std::nullopt;
    }
    ++sent_;
    DeviceReply reply;
    switch (answerTo(sent_, end, reply)) {
    case Answer::Read: break;
    case Answer::TimedOut:
        unsettled_ = true;
        givenUp_ = std::move(asked);
        return std::nullopt;
    case Answer::Broken:
        close();
        return std::nullopt;
    }
    if (reply.data.size() > replyLimit) {
        // Out of step with the server: nothing later could be trusted.
        close();
        return std::nullopt;
    }
    if (!reply.done) return std::nullopt;
    return std::move(reply.data);
}

std::optional<std::vector<std::uint8_t>> DeviceDriver::control(std::uint32_t code, std::span<const std::uint8_t> input,
                                                               std::uint32_t outputSize) {
    return request(Operation::Control, code, input, outputSize);
}

void DeviceDriver::controlAndClose(std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputSize) {
    if (!fd_) return;
    const auto message =
        encodeRequest({Operation::Control, code, outputSize, {input.begin(), input.end()}, sent_ + 1});
    if (message) sendMessage(fd_.get(), *message, timeOut_, wait_);
    close();
}

std::optional<std::vector<std::uint8_t>> DeviceDriver::controlRead(std::uint32_t code, std::uint32_t outputSize) {
    return exchange({Operation::Control, code, {}, true}, outputSize);
}

std::optional<std::vector<std::uint8_t>> DeviceDriver::read(std::uint32_t size) {
    return request(Operation::Read, 0, {}, size);
}

std::optional<std::size_t> DeviceDriver::write(std::span<const std::uint8_t> data) {
    const auto reply = request(Operation::Write, 0, data, 4);
    if (!reply || reply->size() != 4) return std::nullopt;
    const std::size_t taken = (*reply)[0] | ((*reply)[1] << 8) | ((*reply)[2] << 16) | (std::size_t((*reply)[3]) << 24);
    if (taken > data.size()) return std::nullopt;
    return taken;
}

}  // namespace qel::device
