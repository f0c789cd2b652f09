// A driver's device as its user sees it: opened by name, then control
// requests, reads and writes, each answered by whoever serves the device's
// socket (here the simulated target). Every wait is bounded by the time-out.
//
// A server that leaves a request unanswered past the time-out fails that
// request, and the device stays open: the server answers in order and
// numbers each answer after its request, so the late answer, when it comes,
// is told from the next request's own. It is what the server did with that
// request. The data a read handed out in it (a read, or a control request
// that reads, such as a bulk read) the server no longer holds: they are
// kept for the next read of the same kind, whatever requests come between,
// so that none of the device's bytes for the host are lost. Any other late
// answer is taken only by the same request made again next (retried); any
// other request drops it, since a register read before it may no longer
// hold. Until the late answer has come nothing more is sent: a request then
// waits for it (at most the time-out) and fails unsent when it does not
// come. Only a server that breaks the stream (closes it, lies about a
// length, answers a request never made) gets the device closed.
#pragma once

#include "platform/device/device_channel.h"
#include "platform/device/device_message.h"
#include "platform/device/message_inbox.h"
#include "platform/system/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::device {

class DeviceDriver {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeOut{4000};

    // Its waits for the server wait as `wait` does.
    explicit DeviceDriver(ReadyWait wait = pollReady) : wait_(std::move(wait)) {}

    // False when nobody serves the device, the server is another user's, or
    // it refuses another user of the device.
    bool open(std::string_view deviceName);
    void close();
    bool isOpen() const { return static_cast<bool>(fd_); }
    void setTimeOut(std::chrono::milliseconds timeOut) { timeOut_ = timeOut; }

    // True while the server owes the answer to a request it left unanswered
    // past the time-out: it is silent still, or its answer has not been read.
    bool owesAnswer() const { return answered_ != sent_; }
    // Reads the answers owed, waiting at most `wait` for them (zero only
    // looks at what has come); true once nothing is owed any more.
    bool catchUp(std::chrono::milliseconds wait);
    // From a request left unanswered until the user says otherwise: what the
    // server did with that request meanwhile (data it took, replies it
    // queued) is unknown, so the user settles the device before its next
    // transfer and then calls markSettled().
    bool needsSettling() const { return unsettled_; }
    // The late answers kept go with the settling, the data a late read
    // handed out excepted.
    void markSettled() {
        unsettled_ = false;
        lateFor_.reset();
        late_ = {};
    }

    // The output of a control request, at most outputSize bytes; none when refused or failed.
    std::optional<std::vector<std::uint8_t>> control(std::uint32_t code, std::span<const std::uint8_t> input,
                                                     std::uint32_t outputSize);
    // A last control request whose answer nobody needs: sent, and the device
    // closed without waiting for the server.
    void controlAndClose(std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputSize);
    // A control request whose output is data the server hands out once (a
    // bulk read): its late data are kept as a read's.
    std::optional<std::vector<std::uint8_t>> controlRead(std::uint32_t code, std::uint32_t outputSize);
    // At most `size` bytes; possibly none.
    std::optional<std::vector<std::uint8_t>> read(std::uint32_t size);
    // The number of bytes a late read handed out that no read has taken yet.
    std::size_t held() const { return held_.size(); }
    // The number of bytes the device took.
    std::optional<std::size_t> write(std::span<const std::uint8_t> data);
    // A register request of a port device.
    std::optional<std::vector<std::uint8_t>> request(Operation operation, std::uint32_t code,
                                                     std::span<const std::uint8_t> data, std::uint32_t replyLimit);

private:
    enum class Answer { Read, TimedOut, Broken };
    // A request as sent, without its number.
    struct Asked {
        Operation operation = Operation::Control;
        std::uint32_t code = 0;
        std::vector<std::uint8_t> data;
        // Its output is data handed out once.
        bool reads = false;
        bool operator==(const Asked&) const = default;
    };
    std::optional<std::vector<std::uint8_t>> exchange(Asked asked, std::uint32_t replyLimit);
    // Keeps the late answer to the request given up on.
    void keepLate(DeviceReply reply);
    // The answer numbered `number`, by `end`. Answers numbered lower, late
    // ones to requests given up on, are passed over on the way; one to a
    // request never sent, like a malformed message, is Broken.
    Answer answerTo(std::uint32_t number, MessageInbox::Clock::time_point end, DeviceReply& reply);

    // Semantics of the fields:
    // fd_: the connection, open from a greeting that took this user until
    //   a close or a broken stream.
    system::UniqueFd fd_;
    // inbox_: what came of an answer the last wait could not finish.
    MessageInbox inbox_;
    std::chrono::milliseconds timeOut_ = kDefaultTimeOut;
    ReadyWait wait_;
    // sent_: the number of the last request sent; answered_: that of the
    //   last one whose answer was read or passed over. They differ while a
    //   request waits for its answer or that answer is late, and by one at
    //   most, since nothing more is sent meanwhile. Both 0 at the greeting.
    std::uint32_t sent_ = 0;
    std::uint32_t answered_ = 0;
    // unsettled_: a request went unanswered since the user last settled.
    bool unsettled_ = false;
    // givenUp_: the request whose answer did not come within the time-out,
    //   until that answer comes. late_: that answer once it came, until the
    //   next request, which takes it when it is the same; lateFor_ the
    //   request it answers. A read's late data go to held_ instead.
    std::optional<Asked> givenUp_;
    std::optional<Asked> lateFor_;
    DeviceReply late_;
    // held_: the data late answers to reads handed out, not yet taken by a
    //   read of the same kind (heldFor_); kept until then or the close.
    std::vector<std::uint8_t> held_;
    std::optional<Asked> heldFor_;
};

}  // namespace qel::device
