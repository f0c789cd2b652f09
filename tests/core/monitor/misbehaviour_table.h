// The ways a monitor that keeps to the frame protocol can still fail the
// host (replies broken part-way, of another shape or length, deaf spells,
// late replies, frames dropped, replies that never end), each played by the
// calls it fails, and what a user sees of the calls after it: no command
// ever takes another's reply; with a monitor that answers the host's mark
// every command gets its own reply by the second command after the monitor
// answers normally, with one that does not, from the third (the two before
// it may each wait out the silence that tells the link is in step, and fail
// with a time-out); no call waits out more than one time-out of silence or
// reads without end.
//
// The table is played on any stage that runs the protocol against a
// scripted monitor: one in the test's own process on a clock of its own,
// and one on a real socket through the real transport.
#pragma once

#include "core/api/in3.h"
#include "core/target/error_state.h"
#include "reply_bytes.h"
#include "scripted_monitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qel::core::monitor::test {

inline std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The dump of `count` bytes at an address is filled with the address's
// third byte: 0x28, 0x29 and 0x21 put frame marks and a "!" in the data.
inline std::uint8_t fillOf(std::uint32_t address) { return static_cast<std::uint8_t>(address >> 16); }

inline std::string dumpReply(std::uint32_t address, std::size_t count) {
    const std::string travelled = escaped(std::string(count, static_cast<char>(fillOf(address))));
    return "(0" + travelled + checksumDigits(travelled, 2) + ")";
}

// The monitor's usual replies: a dump gives its address's fill; the reset
// vector read gives the number of the frame it answers, counted from 1.
inline std::string usualReply(std::size_t received, const std::string& frame) {
    if (frame.rfind("41", 0) == 0 && frame.size() == 13) {
        const auto address = static_cast<std::uint32_t>(std::stoul(frame.substr(2, 6), nullptr, 16));
        return dumpReply(address, std::stoul(frame.substr(9, 4), nullptr, 16));
    }
    if (frame == "1F") return "(0" + hex(static_cast<std::uint32_t>(received), 6) + ")";
    return "(Q)";
}

enum class Command { Text, Dump };
inline const char* nameOf(Command c) { return c == Command::Text ? "text reply" : "binary reply"; }

// A protocol run against a scripted monitor, and the calls of a user.
class MisbehaviourStage {
public:
    virtual ~MisbehaviourStage() = default;

    static constexpr std::int32_t kSeconds = 4;
    static constexpr std::uint32_t kTimeOut = kSeconds * 1000;

    virtual ScriptedMonitor& scripted() = 0;
    std::uint32_t now() { return scripted().now(); }
    // Calls after a failure that may still wait out a silence, and fail,
    // while the link is brought in step: none where the monitor answers the
    // mark.
    // None, whatever the monitor does with a bare "!": the probe's answer
    // proves the link at once.
    int callsToStep() { return 0; }
    // The errors of a call that waited out the silence: the protocol's
    // time-out, or the transport's own for a receive that timed out.
    static bool silenceError(std::uint32_t error) { return error == kErrTimeOut || error == kErrLinkTimedOut; }
    static constexpr std::uint32_t kErrLinkTimedOut = 16014;
    // Whether this stage can make the link's sends fail.
    virtual bool canFailSends() const { return false; }
    // `whole`: the frames go whole all the same (a stalled target took
    // them late over a link that waits for it).
    virtual void failSends(bool, bool whole = false) { (void)whole; }
    // Bytes the monitor sent, or is due to send, that the host has not read.
    virtual std::size_t unread() = 0;

    // One call as a user sees it: whether it succeeded, whether what it
    // returned was its own reply, the time-outs of silence it waited out,
    // the bytes it read, and whether it outlasted the longest a call may
    // take where time is real.
    struct Outcome {
        bool succeeded = false;
        bool own = false;
        std::size_t timeOuts = 0;
        std::uint32_t error = 0;
        std::size_t read = 0;
        bool overran = false;
    };
    Outcome call(Command c, std::size_t count = 8, std::uint8_t fill = 0) {
        Outcome o;
        beginCall();
        errorState().clear();
        if (c == Command::Text) {
            const std::size_t before = scripted().received();
            std::uint32_t value = 0;
            o.succeeded = in3_cmd_1F(&value, '1') == '0';
            // Its frame, or the same frame sent again after a refusal.
            o.own = value > before && value <= scripted().received();
        } else {
            const std::uint32_t address = (fill ? std::uint32_t(fill) << 16 | (nextAddress() & 0xFFFF)
                                                : nextAddress());
            std::vector<std::uint8_t> bytes(count, 0xEE);
            o.succeeded = in3_DUMP(address, '0', static_cast<std::int32_t>(count), bytes.data()) == '0';
            o.own = bytes == std::vector<std::uint8_t>(count, fillOf(address));
        }
        o.error = errorState().error();
        endCall(o);
        return o;
    }

    // Each command gets its own reply: the value of the frame it sent, the
    // bytes of the address it read. What went wrong, if anything.
    std::vector<std::string> faultsOfOwnReplies(Command first = Command::Text) {
        std::vector<std::string> faults;
        const int stepping = callsToStep();
        for (int i = 0; i < 4 + stepping && faults.empty(); ++i) {
            // Bringing the link in step may fail a call with a time-out.
            const bool mayFail = i < stepping;
            const auto failed = [&](const char* what) {
                if (!mayFail || !silenceError(errorState().error()))
                    faults.push_back(std::string(what) + " failed with " + std::to_string(errorState().error()));
            };
            if ((i % 2 == 0) == (first == Command::Text)) {
                std::uint32_t value = 0;
                errorState().clear();
                if (in3_cmd_1F(&value, '1') != '0') failed("the reset vector read");
                else if (value != scripted().received())
                    faults.push_back("the reset vector read took another frame's reply");
            } else {
                const std::uint32_t address = nextAddress();
                std::vector<std::uint8_t> bytes(8, 0);
                errorState().clear();
                if (in3_DUMP(address, '0', 8, bytes.data()) != '0') failed("the dump");
                else if (bytes != std::vector<std::uint8_t>(8, fillOf(address)))
                    faults.push_back("the dump took another frame's reply");
            }
        }
        if (faults.empty() && unread() != 0) faults.push_back("replies were left unread");
        return faults;
    }
    void expectOwnReplies(const char* when, Command first = Command::Text) {
        for (const std::string& fault : faultsOfOwnReplies(first)) ADD_FAILURE() << when << ": " << fault;
    }

    std::uint32_t nextAddress() {
        static constexpr std::uint8_t kFills[] = {0x28, 0x29, 0x21, 0x1B, 0x41, 0x00};
        const std::uint32_t n = addresses_++;
        return std::uint32_t(kFills[n % std::size(kFills)]) << 16 | n << 4;
    }

protected:
    // Around each call: what it costs is measured between the two.
    virtual void beginCall() = 0;
    virtual void endCall(Outcome& o) = 0;

private:
    std::uint32_t addresses_ = 0;
};

// A misbehaviour of the monitor, played by the calls it fails; from its end
// on, the monitor answers every frame normally.
struct Misbehaviour {
    using Outcomes = std::vector<MisbehaviourStage::Outcome>;
    const char* name;
    std::function<void(MisbehaviourStage&, Outcomes&)> play;
    // The first command after it gets its own reply too (nothing was lost).
    bool firstAfterRight = false;
    // The first command after it, and the fill of its data if a dump.
    Command firstAfter = Command::Text;
    std::uint8_t firstAfterFill = 0;
    // From this command after it on, none waits out a time-out.
    std::size_t quickFrom = 2;
    // It needs sends of the link that fail.
    bool failsSends = false;
};

// Most one call may read: far more than the longest reply of the table.
inline constexpr std::size_t kMostReadACall = std::size_t(1) << 20;

std::vector<Misbehaviour> misbehaviours();

// Plays one misbehaviour and the four calls after it; what went wrong.
std::vector<std::string> faultsOfMisbehaviour(MisbehaviourStage& t, const Misbehaviour& m, int round);

}  // namespace qel::core::monitor::test
