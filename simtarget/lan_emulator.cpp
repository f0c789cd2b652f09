/*
 * Turns each datagram into the datagrams to send back, keeping just enough state to survive loss.
 * onData lets one peer connect, then goes by sequence number: the number answered last gets
 * lastAnswer_ again, an older one gets nothing, a newer one is carried out. Connects, data and
 * fetched replies are answered through fresh(), which records the answer for such a repeat.
 * onQuery pays no heed to sequence numbers and can release the front end at another peer's
 * request.
 */
#include "simtarget/lan_emulator.h"

#include "transport/udp/lan_datagram.h"

#include <algorithm>

namespace qel::sim {

namespace lan = transport::lan;
namespace code = transport::lan::code;

namespace {

// The fault mode's rhythm, in fresh answers: prime periods so the faults
// meet every kind of datagram.
constexpr uint32_t kDropEvery = 5;
constexpr uint32_t kDuplicateEvery = 7;
constexpr uint32_t kWorkingEvery = 3;
constexpr int kWorkingRepeats = 3;

constexpr std::array<uint16_t, 3> kEthernetAddress{0x0200, 0x0000, 0x0001};

std::vector<uint8_t> answer(uint8_t code, uint16_t sequence, std::span<const uint8_t> payload = {}) {
    return lan::encode({code, 0, sequence}, payload);
}

}  // namespace

void LanEmulator::release() {
    frontEnd_.reset();
    lastSequence_ = 0;
    lastAnswer_.clear();
    output_.clear();
    session_.restart();
}

Datagrams LanEmulator::answerOnce(std::vector<uint8_t> datagram) {
    if (faults_ && answers_ % kDuplicateEvery == 0) return {datagram, datagram};
    return {std::move(datagram)};
}

// The answer is recorded before the fault mode may drop it, so a repeat finds it without the work
// being done twice. `before` goes out even then: if the 15th answer is to a data fragment, three
// "working" datagrams are sent and no final one. Drops are tested first, so the 35th answer is
// dropped, not doubled.
Datagrams LanEmulator::fresh(uint16_t sequence, std::vector<uint8_t> datagram, Datagrams before) {
    ++answers_;
    lastSequence_ = sequence;
    lastAnswer_ = datagram;
    // A dropped answer is only lost once: the front end's repeat gets it.
    if (faults_ && answers_ % kDropEvery == 0) return before;
    for (auto& d : answerOnce(std::move(datagram))) before.push_back(std::move(d));
    return before;
}

Datagrams LanEmulator::onData(std::span<const uint8_t> datagram, const LanPeer& from) {
    const auto header = lan::decode(datagram);
    if (!header) return {};
    // Handled ahead of the sequence checks, so a front end may start from any number. A connect
    // repeated by the same peer starts afresh instead of getting lastAnswer_.
    if (header->code == code::kConnect) {
        if (frontEnd_ && !(*frontEnd_ == from)) return {};
        release();
        frontEnd_ = from;
        return fresh(header->sequence, answer(code::kConnectDone, header->sequence));
    }
    if (!frontEnd_ || !(*frontEnd_ == from)) return {};
    if (header->sequence == lastSequence_ && !lastAnswer_.empty()) return {lastAnswer_};
    if (lan::sequenceBefore(header->sequence, lastSequence_)) return {};
    switch (header->code) {
    case code::kData: {
        output_ += session_.receive(lan::payloadOf(datagram));
        Datagrams working;
        // fresh() has not counted this answer yet, hence the + 1: with answers_ at 2 this becomes
        // the third.
        if (faults_ && (answers_ + 1) % kWorkingEvery == 0)
            for (int i = 0; i < kWorkingRepeats; ++i) working.push_back(answer(code::kDataWorking, header->sequence));
        return fresh(header->sequence, answer(code::kDataDone, header->sequence), std::move(working));
    }
    case code::kRequestData: {
        // Bypasses fresh(), so lastSequence_ stays and the same number, asked again, looks at
        // output_ anew.
        if (output_.empty()) return {answer(code::kWait, header->sequence)};
        const std::size_t size = std::min(output_.size(), lan::kMaxPayload);
        const auto* bytes = reinterpret_cast<const uint8_t*>(output_.data());
        auto reply = answer(code::kData, header->sequence, std::span(bytes, size));
        // Erased only after the reply holds its copy, as `bytes` points into output_. A reply of
        // 1000 bytes leaves as 452, 452 and 96.
        output_.erase(0, size);
        return fresh(header->sequence, std::move(reply));
    }
    case code::kPoll:
        return {answer(output_.empty() ? code::kWait : code::kDataReady, header->sequence)};
    case code::kDisconnect: {
        const auto done = answer(code::kDisconnectDone, header->sequence);
        release();
        return {done};
    }
    default: return {};
    }
}

Datagrams LanEmulator::onQuery(std::span<const uint8_t> datagram, const LanPeer& from) {
    const auto header = lan::decode(datagram);
    if (!header) return {};
    if (header->code == code::kQuery) {
        lan::QueryAnswer reply;
        // The front end itself is not told that the emulator is in use; other peers learn who
        // holds it.
        if (frontEnd_ && !(*frontEnd_ == from)) {
            reply.inUse = 1;
            reply.ethernet = kEthernetAddress;
            reply.ipv4 = frontEnd_->ipv4;
            reply.port = frontEnd_->port;
        }
        return {lan::encodeQueryAnswer(reply)};
    }
    if (header->code == code::kTakeOver) {
        // A refusal answers with the query's code, which is no acknowledgement.
        if (faults_) return {answer(code::kQueryDone, header->sequence)};
        release();
        return {answer(code::kTakeOverDone, header->sequence)};
    }
    return {};
}

}  // namespace qel::sim
