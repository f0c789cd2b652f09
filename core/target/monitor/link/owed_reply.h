// The answer a frame of a client's raw block is owed, followed character by
// character as the client reads it back itself, so that what arrives in its
// place can be seen not to be it (LinkStep): the monitor answers every frame
// it received, in order, and an answer not read to its end lies in front of
// the next reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::core::monitor {

// What a reply looks like on the link. A text reply ends at its ")". The
// body of a binary reply with state "0" cannot be scanned for its end, since
// "(" and ")" travel unescaped in its data: it is counted in units (a data
// byte after undoing its escape, or a checksum digit) up to its ")". Its
// length is known from the command, or is not (data that say their own
// length): none. `checked`: its data are one section whose last two units
// are the checksum over the rest, so that a reply of the right length with
// other data is seen not to fit.
struct ReplyShape {
    bool binary = false;
    std::optional<std::uint64_t> units;
    bool checked = false;

    static ReplyShape text() { return {}; }
    static ReplyShape binaryOf(std::optional<std::uint64_t> units) { return {true, units, false}; }
    static ReplyShape checkedBinaryOf(std::uint64_t units) { return {true, units, true}; }
};

// The shape of the reply to `command` (the code and its arguments) where
// the command says it; a text reply for every command without binary data.
ReplyShape replyShapeOf(std::string_view command);

class OwedReply {
public:
    explicit OwedReply(ReplyShape shape);

    enum class Step {
        More,     // the reply goes on
        Ended,    // its ")" has come, and all of it fitted
        Refused,  // a "!": the monitor refused the frame instead of answering it
        // What came cannot be this reply (a "(" or a byte no text reply
        // holds inside a text body, a wrong checksum, anything but ")" where
        // it must end): the reply is not, or no longer, on its way; the
        // character that showed it may begin another.
        Misfit,
    };
    Step take(char c);

    // Some of it has come: the rest is on its way, or the target stalled
    // part-way through it.
    bool begun() const { return stage_ != Stage::BeforeOpen; }
    // Inside binary data whose length is not known: its end cannot be found.
    bool endUnknown() const { return stage_ == Stage::UncountedData; }
    bool binary() const { return shape_.binary; }
    const ReplyShape& shape() const { return shape_; }
    // Its frame may never have reached the monitor whole (its send failed):
    // where a reply of the next frame's shape comes in its place, that frame
    // was never answered.
    bool inDoubt() const { return inDoubt_; }
    void setInDoubt() { inDoubt_ = true; }
    // The most characters a monitor sends for this reply, noise in front of
    // it included; a peer that sends more in its place is no monitor.
    std::size_t maxLength() const;

private:
    enum class Stage { BeforeOpen, BinaryState, TextBody, CountedData, UncountedData, EndMark };
    bool takeCounted(char c);
    ReplyShape shape_;
    Stage stage_ = Stage::BeforeOpen;
    std::uint64_t unitsLeft_ = 0;
    bool escaped_ = false;
    // For a checked shape: the running sum of the data as they travelled,
    // and the checksum digits read so far.
    std::uint32_t sum_ = 0;
    std::uint32_t digits_ = 0;
    bool digitsValid_ = true;
    bool inDoubt_ = false;
};

}  // namespace qel::core::monitor
