// Whether a reply read from the link may be believed, and the one way the
// link is brought back in step where it may not.
//
// The monitor answers every frame it received whole, in order. While every
// frame sent has had its whole reply read, the next reply on the link is
// the next frame's: the link is in step. Any doubt ends that: a reply that
// did not come within the time-out (a stalled target answers later, at any
// moment), a reply broken off or one that does not fit its command, a send
// that failed (all of the frame may have gone, or part of it, or none), a
// reply given up unread, a client's raw block whose answers the core did not
// follow to their end. From then on no reply is believed until the link has
// been brought back in step, before the next frame goes:
//
//   a mark (a space, then a bare "!") is sent, and everything that comes up
//   to its answer is read and dropped.
//
// The space ends an escape pair that a failed send may have cut, which would
// take the "!" for the byte it escapes; the "!" ends any frame the monitor
// holds in part. A monitor answers the mark "!" once all it owed before it
// has gone; one may instead send its last reply again, or ignore the mark.
// So the wait also ends at a silence of one time-out, counted from the mark
// and moved on only by a good part of a block arriving (the rest of a long
// reply over a slow link; a byte of noise now and then does not hold it):
// - the answer came (as many "!" as marks are unanswered; one more may
//   come for a mark whose send failed, and is read where it has arrived
//   already, else taken where it comes later; but where a client's frame
//   went since, whose reply may lie between the answers, the wait goes on
//   to the last mark's answer): in step, and the frame goes;
// - silence after something came: the monitor is alive and has sent what it
//   had; the link is believed in step, and the call, which has waited out
//   its time-out, fails;
// - more than any monitor owes (a flood): the call fails, still in doubt;
// - silence with nothing at all: after a reply that did not fit, the
//   monitor was alive, so as above; after a time-out or a failed send the
//   target may still be stalled with the replies in it, so the link stays in
//   doubt and the next call sends another mark; two such silences in a row
//   and the link is believed in step.
// A bare "!" in a client's raw block is counted as a mark too: it may be
// one, whose answer would otherwise be taken for ours; where it ended a
// refusal's handshake instead, no answer comes and the wait ends at the
// silence.
// A mark's answer that comes later, where a reply may begin, is taken as
// that answer, never as a refusal; once a whole reply of a frame sent after
// the marks has come, the monitor (which answers in order) never will answer
// them, and a later "!" is a refusal again.
#pragma once

#include "core/target/monitor/link/owed_reply.h"
#include "core/target/monitor/link/raw_frames.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <span>

namespace qel::core::monitor {

class LinkStep {
public:
    enum class Doubt {
        // The monitor was heard and answered amiss: whatever else it sends
        // comes at once.
        Misfit,
        // The target fell silent, or a send failed: what it owes may come
        // at any later moment.
        Silence,
    };

    // What bringing the link in step needs of the protocol: the mark sent
    // (false, with the link's error recorded, when the send failed), and
    // the next byte that arrives within one time-out from the mark, none
    // after it or past the most a monitor owes (a flood: the link's error
    // is then a time-out, and flooded() true).
    class Wire {
    public:
        virtual bool sendMark() = 0;
        virtual std::optional<char> nextArrived() = 0;
        virtual bool flooded() const = 0;
        // Bytes have arrived that have not been read yet.
        virtual bool moreArrived() const = 0;

    protected:
        ~Wire() = default;
    };

    bool inStep() const { return !doubt_; }
    void doubt(Doubt why);
    // True when the link is in step, or has been brought in step: the
    // frame may go. False when the wait ended in silence: the call has
    // waited out its time-out (its error is the wait's).
    bool bringInStep(Wire& wire);

    // A mark of the caller's own (the binary channel's synchronisation
    // mark) has gone.
    void markSent(bool sent) { ++(sent ? marks_ : unsureMarks_); }
    bool marksUnanswered() const { return marks_ + unsureMarks_ > 0; }
    // Reads up to the answer of every mark unanswered, or with none up to
    // the next "!": true when it came; once it has, the link is in step.
    bool awaitAnswer(Wire& wire);
    // A bare "!" came where a reply may begin: true when it is the late
    // answer to a mark of ours, taken so.
    bool takeLateAnswer();
    // A whole reply has come to a frame sent after every mark.
    void replyBelieved() {
        marks_ = unsureMarks_ = 0;
        rawFrameAfterUnsureMark_ = false;
    }

    // A client's raw block went past the command layer: the answers its
    // frames owe are followed as the client reads them itself. Not `whole`:
    // its send failed.
    void rawBlockSent(std::span<const char> data, bool whole);
    void rawBlockTaken(std::span<const char> data);
    // A frame of the protocol's own goes: the monitor drops one of the
    // client's it held in part.
    void protocolFrameSent() { rawFrames_.reset(); }

    // A new link: nothing of the old one's is owed on it.
    void reset();

private:
    // Answers followed in a client's raw blocks at most: past that many the
    // link is brought in step instead.
    static constexpr std::size_t kMaxRawOwed = 32;
    void settle();
    // Every mark that surely went has its answer, and none may be owed
    // ahead of the next reply.
    bool answeredEvery(const Wire& wire) const;

    std::optional<Doubt> doubt_;
    // The doubt came only from raw blocks whose answers are still followed.
    bool rawDoubtOnly_ = false;
    // A client's frame went after a mark whose send failed: its reply may
    // lie between that mark's answer and a later one's.
    bool rawFrameAfterUnsureMark_ = false;
    // Silences with nothing at all since the doubt.
    int emptySilences_ = 0;
    std::size_t marks_ = 0;
    // Marks whose sends failed: they may have gone or not.
    std::size_t unsureMarks_ = 0;
    RawFrames rawFrames_;
    std::deque<OwedReply> rawOwed_;
};

}  // namespace qel::core::monitor
