// A client's raw blocks, which go to the monitor and come back past the
// command layer: the answers their frames owe are followed as the client
// reads them, so that the link's rule (LinkStep) hears only whether the
// link is still in step ("followed"), owes answers the client has still to
// read, or is in doubt.
#pragma once

#include "core/target/monitor/link/owed_reply.h"
#include "core/target/monitor/link/raw_frames.h"

#include <cstddef>
#include <deque>
#include <span>

namespace qel::core::monitor {

class RawBlockFollower {
public:
    enum class Told {
        // Every answer followed has been read as its command asks.
        Followed,
        // Answers are owed that the client has still to read.
        Owed,
        // What went or came cannot be followed: the link is in doubt.
        InDoubt,
    };

    // Not `whole`: the send failed, and any part of it may have gone.
    Told sent(std::span<const char> data, bool whole);
    // `isLateMark(c)`: a bare "!" that answers a mark of the protocol's own.
    template <class IsLateMark>
    Told taken(std::span<const char> data, IsLateMark isLateMark) {
        for (const char c : data) {
            if (c == '!' && isLateMark()) continue;
            if (const auto told = take(c)) return *told;
        }
        return owed_.empty() ? Told::Followed : Told::Owed;
    }
    // A frame of the protocol's own goes: the monitor drops one of the
    // client's it held in part.
    void protocolFrameSent() { frames_.reset(); }
    // The link was brought in step or is new: nothing of the client's is owed.
    void forget() { owed_.clear(); }
    void reset() {
        owed_.clear();
        frames_.reset();
    }
    bool owes() const { return !owed_.empty(); }
    // A reply still owed is a binary one of that many units; with none,
    // one whose length is not known.
    bool owesUnits(std::optional<std::uint64_t> units) const {
        for (const OwedReply& r : owed_)
            if (r.binary() && r.shape().units == units) return true;
        return false;
    }

    // Answers followed at most: past that many the link is brought in step
    // instead.
    static constexpr std::size_t kMaxOwed = 32;

private:
    std::optional<Told> take(char c);

    RawFrames frames_;
    std::deque<OwedReply> owed_;
};

}  // namespace qel::core::monitor
