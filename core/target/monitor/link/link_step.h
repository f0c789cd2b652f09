// Whether a reply read from the link may be believed, and the one way the
// link is proven back in step where it may not: a probe whose answer no
// frame still owed and no noise can give, read up to that answer and
// checked byte for byte. Why, what each failure costs, and what a monitor's
// readings of a bare "!" change: docs/architecture/link-recovery.md.
#pragma once

#include "core/target/monitor/link/raw_block_follower.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::monitor {

class LinkStep {
public:
    // What proving the link needs of the protocol: a block sent (false,
    // with the link's error recorded, when the send failed), and the next
    // byte that arrives within the call's wait, none after it or past the
    // most a monitor owes (a flood: flooded() is then true).
    class Wire {
    public:
        virtual bool sendProbe(std::span<const char> block) = 0;
        virtual std::optional<char> nextArrived() = 0;
        virtual bool flooded() const = 0;

    protected:
        ~Wire() = default;
    };

    bool inStep() const { return !doubt_; }
    // Something left the link's step in doubt: no reply is believed until
    // a probe's answer has proven it again.
    void doubt() {
        doubt_ = true;
        rawOnly_ = false;
    }
    // True when the link is in step, or has been proven so: the frame may
    // go. False when the probe's answer did not come within the call's
    // wait, or the probe could not be sent; the link stays in doubt.
    bool bringInStep(Wire& wire);

    // The configuration query's reply as the monitor gave it, whole frame:
    // the probe asks for it and expects it back byte for byte.
    void knowConfiguration(std::string_view frame) { configuration_ = frame; }
    // The 64 KiB bank the debugging monitor lives in: the probe reads none
    // of it.
    void avoidBank(std::uint32_t bank);
    // A byte dump on this link was answered whole with the state "0": that
    // memory reads, and the probe reads there rather than at the top of
    // the address space, which a part may refuse.
    void readable(std::uint32_t address, std::uint32_t count);
    // Probes sent on this link so far.
    std::size_t probesSent() const { return probesSent_; }

    // A mark of the caller's own (the binary channel's synchronisation
    // mark) has gone.
    void markSent(bool sent) { ++(sent ? marks_ : unsureMarks_); }
    bool marksUnanswered() const { return marks_ + unsureMarks_ > 0; }
    // Reads up to the answer of every synchronisation mark unanswered, or
    // with none up to the next "!": true when it came.
    bool awaitAnswer(Wire& wire);
    // A bare "!" came where a reply may begin: true when it is the late
    // answer to a synchronisation mark of ours, taken so.
    bool takeLateAnswer();
    // A whole reply has come to a frame sent after every mark.
    void replyBelieved() { marks_ = unsureMarks_ = 0; }

    // A client's raw block went past the command layer, or the client read
    // this off the link: see RawBlockFollower. Not `whole`: its send failed.
    void rawBlockSent(std::span<const char> data, bool whole);
    void rawBlockTaken(std::span<const char> data);
    // A block of the protocol's own went, a frame or a part of one
    // (`opens`: a frame begins with it), the probe's aside: the replies its
    // frames owe until one is believed.
    void protocolSent(std::span<const char> data, bool opens);

    // A new link: nothing of the old one's is owed on it.
    void reset();

    // Probes owed at most (a target silent for as many calls in a row);
    // the oldest past that is taken as lost, and its count may name a later
    // one.
    static constexpr std::size_t kMostProbesOwed = 255;
    // Replies of known length owed at most: past that many the probe takes
    // any to be of any length.
    static constexpr std::size_t kMostNamedOwed = 64;
    // The largest count a probe's dump may have: just past every count the
    // probes, the dumps and a client's frames still owed may hold.
    static constexpr std::uint16_t kLargestProbeCount =
        2 * kMostProbesOwed + kMostNamedOwed + RawBlockFollower::kMaxOwed + 2;

private:
    void settle();
    void told(RawBlockFollower::Told t, bool wasInStep);
    void owe(const ReplyShape& shape);
    std::vector<std::uint16_t> probeCounts() const;
    std::string probeBlock(const std::vector<std::uint16_t>& counts) const;

    bool doubt_ = false;
    // The doubt came only from a client's raw blocks whose answers are
    // still followed: they read back whole, the link is in step again.
    bool rawOnly_ = false;
    std::size_t marks_ = 0;
    // Synchronisation marks whose sends failed: they may have gone or not.
    std::size_t unsureMarks_ = 0;
    // The dump counts of the probes sent and not answered, oldest first:
    // the monitor answers in order, so once one's answer has come, none of
    // the earlier ones' ever will.
    std::deque<std::vector<std::uint16_t>> owedProbes_;
    // The frames of the protocol's own as they went, and the lengths of the
    // binary replies they owe since the link was last known in step; a reply
    // owed whose length is not known (a client's frames that could not be
    // followed among them).
    RawFrames sentFrames_;
    std::vector<std::uint64_t> owedUnits_;
    bool owedUnnamed_ = false;
    std::size_t probesSent_ = 0;
    std::string configuration_;
    std::optional<std::uint32_t> avoidedBank_;
    struct Readable {
        std::uint32_t address;
        std::uint32_t count;
    };
    std::optional<Readable> readable_;
    RawBlockFollower raw_;
};

}  // namespace qel::core::monitor
