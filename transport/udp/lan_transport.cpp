#include "transport/udp/lan_transport.h"

#include "platform/ui/ui_services.h"
#include "transport/deadline.h"
#include "transport/ipv4_address.h"
#include "transport/transport_error.h"
#include "transport/udp/take_over_question.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

constexpr auto kWritableWait = 20s;
// The port after the data port answers queries, so neither end of the range
// can be a data port.
constexpr int kFirstDataPort = 1;
constexpr int kLastDataPort = 0xFFFE;
// More requests given up in a row than any stall makes; the oldest go first.
constexpr std::size_t kGivenUpKept = 256;

sockaddr_in endpoint(in_addr host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

std::span<const std::uint8_t> bytesOf(const char* data, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(data), size};
}

}  // namespace

LanTransport::LanTransport() {
    timeOut_ = kDefaultTries;
    received_.resize(lan::kMaxDatagram);
}

LanTransport::~LanTransport() = default;

bool LanTransport::openSocket(const char* host, int port) {
    if (!host || port < kFirstDataPort || port > kLastDataPort) return false;
    if (!socket_.open()) return false;
    const auto address = resolveIpv4(host);
    if (!address) return false;
    data_ = endpoint(*address, port);
    query_ = endpoint(*address, port + 1);
    if (!connectData()) return false;
    if (!socket_.waitWritable(kWritableWait)) return false;
    return socket_.setReceiveTimeOut(std::chrono::milliseconds(1000LL * tries()));
}

bool LanTransport::connectData() { return socket_.connectTo(data_); }
bool LanTransport::connectQuery() { return socket_.connectTo(query_); }

void LanTransport::forgetLate() {
    held_.clear();
    heldAt_ = 0;
    givenUp_.clear();
    late_.clear();
}

void LanTransport::giveUp(std::uint16_t request) {
    if (givenUp_.size() == kGivenUpKept) givenUp_.pop_front();
    givenUp_.push_back(request);
}

void LanTransport::keepLate(const lan::Header& header) {
    if (header.sequence == sequence_) {
        givenUp_.clear();
        return;
    }
    if (header.code != lan::code::kData) return;
    const auto it = std::find(givenUp_.begin(), givenUp_.end(), header.sequence);
    if (it == givenUp_.end()) return;
    const auto payload = lan::payloadOf(received_);
    late_.insert(late_.end(), payload.begin(), payload.end());
    givenUp_.erase(givenUp_.begin(), it + 1);
}

int LanTransport::Open(int kind, const char* text, int number) {
    forgetLate();
    auto failOpen = [this] {
        socket_.close();
        return fail(error::kCannotConnect);
    };
    if (socket_) return fail(error::kCannotConnect);
    if (!openSocket(text, number)) return failOpen();
    if (!connectQuery()) return failOpen();
    if (const Queried queried = query(); queried != Queried::Free) {
        socket_.close();
        // Only an emulator that answered that another front end holds it,
        // and was left to it, is in use; silence cannot tell.
        return fail(queried == Queried::InUse ? error::kTargetInUse : error::kCannotConnect);
    }
    if (!connectData()) return failOpen();
    sequence_ = 0;
    if (!exchange(lan::encode({lan::code::kConnect, 0, 0}))) return failOpen();
    openKind_ = kind;
    return 1;
}

LanTransport::Heard LanTransport::listen(std::size_t minimum, OnStop onStop) {
    return listenUntil(Deadline{tryWait_}, minimum, onStop);
}

LanTransport::Heard LanTransport::listenUntil(const Deadline& deadline, std::size_t minimum, OnStop onStop) {
    // A datagram of a size no answer has is passed over as if it never came;
    // the try still waits out its time for a real answer.
    for (;;) {
        received_.resize(lan::kMaxDatagram);
        const auto got = socket_.receive(received_, deadline.left(), onStop);
        if (got.heard == DatagramSocket::Heard::Error) return {Answer::Error};
        if (got.heard == DatagramSocket::Heard::Stopped) return {Answer::Stopped};
        if (got.heard == DatagramSocket::Heard::Silence) return {};
        if (got.size >= minimum && got.size <= lan::kMaxDatagram) {
            received_.resize(got.size);
            if (const auto header = lan::decode(received_)) {
                keepLate(*header);
                return {Answer::Datagram, *header, got.size};
            }
        }
        if (deadline.passed()) return {};
    }
}

std::optional<lan::Header> LanTransport::request(const std::vector<std::uint8_t>& datagram, std::uint8_t working,
                                                 OnStop onStop) {
    const Deadline reArm{reArmLimit()};
    bool resend = true;
    for (int used = 0; used < tries();) {
        if (resend && !socket_.send(datagram)) return std::nullopt;
        resend = true;
        // Answers to earlier exchanges say nothing of ours, which may still
        // be on its way: they are passed over within the try. An emulator
        // that went on after a stall answers every repeat of the datagrams
        // it missed; counted as tries, that backlog would fail the first
        // exchanges after it although the emulator answers them.
        const Deadline tryEnds{tryWait_};
        Heard heard;
        do {
            heard = listenUntil(tryEnds, lan::kHeaderSize, onStop);
        } while (heard.answer == Answer::Datagram && lan::sequenceBefore(heard.header.sequence, sequence_));
        if (heard.answer == Answer::Error || heard.answer == Answer::Stopped) return std::nullopt;
        if (heard.answer == Answer::Silence) {
            ++used;
            continue;
        }
        if (heard.header.sequence != sequence_) return std::nullopt;
        if (heard.header.code == working) {
            if (reArm.passed()) return std::nullopt;
            resend = false;
            continue;
        }
        return heard.header;
    }
    return std::nullopt;
}

bool LanTransport::exchange(const std::vector<std::uint8_t>& datagram) {
    const auto codes = lan::answerCodes(datagram[0]);
    if (!codes) {
        ui::uiServices().messageBox("Can't send unknown command.", "Internal Error.", ui::Buttons::Ok,
                                    ui::Icon::Error);
        return false;
    }
    const auto answer = request(datagram, codes->working);
    return answer && answer->code == codes->done;
}

LanTransport::Queried LanTransport::query() {
    const auto request = lan::encode({lan::code::kQuery, 0, 0});
    const Deadline reArm{reArmLimit()};
    std::optional<lan::QueryAnswer> answer;
    for (int used = 0; used < tries() && !answer;) {
        if (!socket_.send(request)) return Queried::Failed;
        const Heard heard = listen(lan::kQueryAnswerMinimum);
        if (heard.answer == Answer::Error) return Queried::Failed;
        std::optional<lan::QueryAnswer> got;
        if (heard.answer == Answer::Datagram) got = lan::decodeQueryAnswer(received_);
        if (got && got->code == lan::code::kQueryWorking) {
            // Still working starts the count again, but only for so long.
            if (reArm.passed()) return Queried::Failed;
            used = 0;
            continue;
        }
        if (got && got->code == lan::code::kQueryDone) {
            answer = got;
            break;
        }
        ++used;
    }
    if (!answer) return Queried::Failed;
    if (answer->inUse == 0) return Queried::Free;
    if (!agreeToTakeOver(*answer)) return Queried::InUse;
    sequence_ = 0;
    return exchange(lan::encode({lan::code::kTakeOver, 0, 0})) ? Queried::Free : Queried::Failed;
}

int LanTransport::Close() {
    if (socket_) {
        ++sequence_;
        timeOut_ = kCloseTries;
        // The disconnect's outcome is not used, so its answer is not waited
        // for: a silent emulator holds no close.
        socket_.send(lan::encode({lan::code::kDisconnect, 0, sequence_}));
        socket_.close();
    }
    forgetLate();
    return 1;
}

int LanTransport::Send(const char* data, int length) {
    if (!socket_) return fail(error::kNotConnected);
    const auto bytes = bytesOf(data, static_cast<std::size_t>(std::max(length, 0)));
    for (std::size_t at = 0; at < bytes.size(); at += lan::kMaxPayload) {
        const std::size_t size = std::min(lan::kMaxPayload, bytes.size() - at);
        const std::uint8_t more = at + size < bytes.size() ? 1 : 0;
        ++sequence_;
        if (!exchange(lan::encode({lan::code::kData, more, sequence_}, bytes.subspan(at, size))))
            return fail(error::kCannotSend);
    }
    return 1;
}

int LanTransport::Receive(char* buffer, int length) {
    if (!socket_) return fail(error::kNotConnected);
    lastReceiveSize_ = 0;
    if (length <= 0) return 1;
    if (heldAt_ >= held_.size()) {
        held_.clear();
        heldAt_ = 0;
        if (late_.empty()) {
            ++sequence_;
            const auto answer =
                request(lan::encode({lan::code::kRequestData, 0, sequence_}), lan::code::kWait, OnStop::Ends);
            if (answer && answer->code == lan::code::kData) {
                const auto payload = lan::payloadOf(received_);
                late_.insert(late_.end(), payload.begin(), payload.end());
            } else {
                giveUp(sequence_);
            }
            // Late data heard while waiting are served even when the
            // request itself failed: they are the stream's next bytes.
            if (late_.empty()) return fail(error::kCannotReceive);
        }
        held_.swap(late_);
        late_.clear();
    }
    const std::size_t give = std::min(held_.size() - heldAt_, static_cast<std::size_t>(length));
    std::memcpy(buffer, held_.data() + heldAt_, give);
    heldAt_ += give;
    lastReceiveSize_ = static_cast<std::int32_t>(give);
    return give == static_cast<std::size_t>(length) ? 1 : fail(error::kShortBlock);
}

int LanTransport::Poll(int* pending) {
    *pending = 0;
    if (!socket_) return 1;
    if (heldAt_ < held_.size() || !late_.empty()) {
        *pending = 1;
        return 1;
    }
    const bool ready = pollReady();
    // Late data heard meanwhile are waiting as well.
    *pending = ready || !late_.empty() ? 1 : 0;
    return 1;
}

bool LanTransport::pollReady() {
    ++sequence_;
    const auto request = lan::encode({lan::code::kPoll, 0, sequence_});
    bool resend = true;
    for (int used = 0; used < tries(); ++used) {
        if (resend && !socket_.send(request)) return false;
        resend = true;
        const Heard heard = listen(lan::kHeaderSize, OnStop::Ends);
        if (heard.answer == Answer::Error || heard.answer == Answer::Stopped) return false;
        if (heard.answer == Answer::Silence) continue;
        if (lan::sequenceBefore(heard.header.sequence, sequence_)) {
            resend = false;
            continue;
        }
        return heard.header.sequence == sequence_ && heard.header.code == lan::code::kDataReady;
    }
    return false;
}

int LanTransport::SetTimeOut(int seconds) {
    timeOut_ = seconds;
    return 1;
}

}  // namespace qel::transport
