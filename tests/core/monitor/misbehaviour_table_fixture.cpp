#include "misbehaviour_table.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qel::core::monitor::test {

namespace {

using O = Misbehaviour::Outcomes;
using M = ScriptedMonitor;
using Stage = MisbehaviourStage;
constexpr std::uint32_t T = Stage::kTimeOut;

std::string badChecksumDump(std::size_t count) { return "(0" + std::string(count, 'A') + "00)"; }

}  // namespace

std::vector<Misbehaviour> misbehaviours() {
    std::vector<Misbehaviour> all = {
        {"a text reply broken part-way, its rest never sent",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply("(0T00000")});
             o.push_back(t.call(Command::Text));
         }},
        {"a 4 KiB dump answered by a short text reply",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply("(0123456)")});
             o.push_back(t.call(Command::Dump, 4096));
         }},
        {"a dump answered by a longer dump",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(dumpReply(0x410000, 16))});
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by one of 8 KiB of frame marks",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(dumpReply(0x290000, 8192))});
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by one of 8 KiB of letters",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(dumpReply(0x410000, 8192))});
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered by a shorter dump",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(dumpReply(0x410000, 4))});
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"a dump answered twice with a wrong checksum",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(badChecksumDump(8)), M::reply(badChecksumDump(8))});
             o.push_back(t.call(Command::Dump, 8));
         }},
        {"')' alone to a text command",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(")")});
             o.push_back(t.call(Command::Text));
         }},
        {"')' alone to a dump",
         [](Stage& t, O& o) {
             t.scripted().play({M::reply(")")});
             o.push_back(t.call(Command::Dump));
         }},
        {"a text frame dropped",
         [](Stage& t, O& o) {
             t.scripted().play({M::ignore()});
             o.push_back(t.call(Command::Text));
         }},
        {"a dump's frame dropped",
         [](Stage& t, O& o) {
             t.scripted().play({M::ignore()});
             o.push_back(t.call(Command::Dump));
         }},
        {"a failed send",
         [](Stage& t, O& o) {
             t.failSends(true);
             o.push_back(t.call(Command::Text));
             o.push_back(t.call(Command::Dump));
             t.failSends(false);
         }},
        {"deaf for 2.5 time-outs (a restart)",
         [](Stage& t, O& o) {
             const std::uint32_t until = t.now() + 5 * T / 2;
             t.scripted().deafUntil(until);
             for (int i = 0; t.now() < until; ++i) o.push_back(t.call(i % 2 ? Command::Dump : Command::Text));
         }},
        {"two dumps answered late, the second 1.5 time-outs after the first",
         [](Stage& t, O& o) {
             const std::uint32_t first = t.now() + 5 * T / 2;
             t.scripted().play({M::at(first), M::at(first + 3 * T / 2)});
             o.push_back(t.call(Command::Dump));
             o.push_back(t.call(Command::Dump));
         }},
        {"two text replies late, the second 1.5 time-outs after the first",
         [](Stage& t, O& o) {
             const std::uint32_t first = t.now() + 5 * T / 2;
             t.scripted().play({M::at(first), M::at(first + 3 * T / 2)});
             o.push_back(t.call(Command::Text));
             o.push_back(t.call(Command::Text));
         }},
    };
    // A dump answered late and damaged: passed over where it stops fitting,
    // and the next command's reply, right behind it, is that command's.
    all.push_back({"a dump answered 1.5 time-outs late with a wrong checksum",
                   [](Stage& t, O& o) {
                       t.scripted().play({M::late(3 * T / 2, badChecksumDump(8))});
                       o.push_back(t.call(Command::Dump, 8));
                   },
                   true});
    // A dump answered late whose data read as a text reply, and the next
    // text frame never answered: no command takes the dump's reply. (Where
    // the monitor does not answer the mark, the call after the dump sends
    // no frame: it waits out the silence that brings the link in step.)
    all.push_back({"a dump of letters answered 1.5 time-outs late, the next frame lost", [](Stage& t, O& o) {
                       t.scripted().play({M::late(3 * T / 2), M::ignore()});
                       o.push_back(t.call(Command::Dump, 8, 0x41));
                       o.push_back(t.call(Command::Text));
                       o.push_back(t.call(Command::Text));
                   }});
    // A text frame lost, and the next reply a dump whose data are frame
    // marks: the text reply counted owed is not found inside it.
    for (const std::uint8_t fill : {0x28, 0x29}) {
        all.push_back({"a text frame lost, then a dump of frame marks",
                       [](Stage& t, O& o) {
                           t.scripted().play({M::ignore()});
                           o.push_back(t.call(Command::Text));
                       },
                       true, Command::Dump, fill});
    }
    // A register read whose send failed, then a dump whose data are no
    // text: the reply counted in doubt for the read is not the dump's "(0"
    // with its data, and the dump takes its own at once (a target stalled
    // in the middle of a frame, and the next command after it).
    for (const std::uint8_t fill : {0x1B, 0x28, 0xC3}) {
        all.push_back({"a register read whose send failed, then a dump of bytes that are no text",
                       [](Stage& t, O& o) {
                           t.failSends(true);
                           o.push_back(t.call(Command::Text));
                           t.failSends(false);
                       },
                       true, Command::Dump, fill});
    }
    // A register read answered with a dump's 4 KiB, whose data hold frame
    // marks, control bytes or bytes past ASCII: no text reply's. (One of
    // printable characters only is a long text reply, taken as far as the
    // reply buffer holds.)
    for (const std::uint8_t fill : {0x29, 0x28, 0x00, 0xC3}) {
        all.push_back({"a register read answered by a 4 KiB dump of a byte that is no text", [fill](Stage& t, O& o) {
                           t.scripted().play({M::reply(dumpReply(std::uint32_t(fill) << 16, 4096))});
                           o.push_back(t.call(Command::Text));
                       }});
    }
    // A binary command refused with a state other than "0" whose ")" never
    // comes: the command ends after a bounded read, and what the monitor
    // sent meanwhile is passed over, a bounded piece a command, until the
    // commands are answered again.
    all.push_back({"a dump refused with a state and junk without end", [](Stage& t, O& o) {
                       t.scripted().play({M::babble("(A", "xyz(A")});
                       o.push_back(t.call(Command::Dump));
                       t.scripted().goOn();
                       for (int i = 0; i < 40 && !o.back().succeeded; ++i) o.push_back(t.call(Command::Text));
                   },
                   true});
    // Stalled part-way through a dump whose data travel escaped; the rest
    // comes once the call has given up: nothing is lost, so the very next
    // command is right.
    for (const std::uint8_t fill : {0x21, 0x1B, 0x11}) {
        for (const std::int64_t cut : {0, 1, 2, 5, 40, 130}) {
            all.push_back({"a dump of escaped data stalled part-way, its rest late",
                           [fill, cut](Stage& t, O& o) {
                               t.scripted().play({M::stallAfter(cut)});
                               o.push_back(t.call(Command::Dump, 64, fill));
                               t.scripted().goOn();
                           },
                           true});
        }
    }
    // Three replies in a row, each 2.5 time-outs late, to commands of both
    // shapes: no command takes another's.
    for (const Command first : {Command::Dump, Command::Text}) {
        all.push_back({"three replies in a row, each 2.5 time-outs late", [first](Stage& t, O& o) {
                           t.scripted().play({M::late(5 * T / 2), M::late(5 * T / 2), M::late(5 * T / 2)});
                           // Five calls, and as many more as it takes the
                           // three frames to go (a call that waits for the
                           // link to come in step sends none).
                           const std::size_t before = t.scripted().received();
                           for (int i = 0; i < 20 && (i < 5 || t.scripted().received() < before + 3); ++i) {
                               const bool dump = (i % 2 == 0) == (first == Command::Dump);
                               o.push_back(t.call(dump ? Command::Dump : Command::Text, 4096));
                           }
                       }});
    }
    // A reply replaced by a byte of noise every half time-out for ten
    // time-outs: every call ends within one time-out all the same.
    for (const auto& drip : {std::pair{std::string(20, 'x'), Command::Dump},
                             std::pair{")" + std::string(19, 'x'), Command::Text},
                             std::pair{"\x01" + std::string(19, 'x'), Command::Text},
                             std::pair{"(0" + std::string(18, 'x'), Command::Dump}}) {
        const std::string noise = drip.first;
        const Command command = drip.second;
        all.push_back({"a reply replaced by a byte of noise every half time-out", [noise, command](Stage& t, O& o) {
                           t.scripted().play({M::drip(noise, T / 2)});
                           const std::uint32_t end = t.now() + 10 * T;
                           while (t.now() < end && o.size() < 40) o.push_back(t.call(command));
                       }});
    }
    // A send that fails though its frame went whole, as over the links that
    // wait for a stalled target to take it: the reply, and then a refusal
    // that comes right after the mark, are no later command's.
    all.push_back({"a send that failed though its frame went whole", [](Stage& t, O& o) {
                       t.failSends(true, true);
                       o.push_back(t.call(Command::Dump));
                       t.failSends(false);
                   }});
    all.push_back({"a send that failed though its frame went whole, refused", [](Stage& t, O& o) {
                       t.scripted().play({M::refuse()});
                       t.failSends(true, true);
                       o.push_back(t.call(Command::Text));
                       t.failSends(false);
                   }});
    // A stray "!" where a reply begins, taken for a refusal and answered:
    // whatever the monitor does with that "!", no exchange of "!" follows.
    all.push_back({"a stray '!' before a reply", [](Stage& t, O& o) {
                       t.scripted().play({M::noiseThenReply("~!")});
                       o.push_back(t.call(Command::Text));
                   },
                   true});
    all.push_back({"a reply answered as a refusal twice over", [](Stage& t, O& o) {
                       t.scripted().play({M::noiseThenReply("!!")});
                       o.push_back(t.call(Command::Dump));
                   },
                   true});
    // Late replies with noise in front, holding a "!" or not: nothing heard
    // proves the link.
    for (const std::string& noise : {std::string("x!y"), std::string(20, 'x')}) {
        all.push_back({"a reply 2.75 time-outs late with noise before it", [noise](Stage& t, O& o) {
                           M::Answer a = M::late(11 * T / 4);
                           a.noise = noise;
                           t.scripted().play({a});
                           o.push_back(t.call(Command::Text));
                       }});
    }
    all.push_back({"a reply 3.5 time-outs late", [](Stage& t, O& o) {
                       t.scripted().play({M::late(7 * T / 2)});
                       o.push_back(t.call(Command::Text));
                       o.push_back(t.call(Command::Dump));
                   }});
    // The frame after a recovery's probe is refused: the refusal is
    // answered and the frame sent again, and the call gets its reply.
    all.push_back({"a refusal of the first frame after a recovery", [](Stage& t, O& o) {
                       t.scripted().play({M::ignore(), M::reply(), M::refuse()});
                       o.push_back(t.call(Command::Text));
                   },
                   true});
    all.push_back({"a lost probe", [](Stage& t, O& o) {
                       t.scripted().play({M::ignore(), M::ignore()});
                       o.push_back(t.call(Command::Text));
                       o.push_back(t.call(Command::Text));
                   }});
    // A byte of noise every 5 ms for 40 time-outs: every call ends within
    // its bound all the same.
    all.push_back({"a byte of noise every 5 ms", [](Stage& t, O& o) {
                       t.scripted().play({M::drip(std::string(40 * T / 5, 'x'), 5)});
                       const std::uint32_t end = t.now() + 40 * T;
                       while (t.now() < end && o.size() < 40) o.push_back(t.call(Command::Text));
                   }});
    // 100 bytes of noise every time-out for fifteen time-outs: every call
    // ends within its bound, and the first after the noise is right.
    all.push_back({"100 bytes of noise every time-out", [](Stage& t, O& o) {
                       t.scripted().play({M::drip(std::string(15 * 100, 'x'), T, 100)});
                       const std::uint32_t end = t.now() + 15 * T;
                       while (t.now() < end && o.size() < 40) o.push_back(t.call(Command::Text));
                   },
                   true});
    // A monitor that keeps to the frame protocol, whatever it does with a
    // bare "!" that refuses nothing: after each kind of failure of a call,
    // the very next command gets its own reply.
    const struct {
        const char* name;
        Command command;
        std::vector<M::Answer> answers;
    } failures[] = {
        {"')' before '(' to a text command", Command::Text, {M::noiseThenReply(")")}},
        {"')' before '(' to a dump", Command::Dump, {M::noiseThenReply(")")}},
        {"no reply to a text command", Command::Text, {M::ignore()}},
        {"no reply to a dump", Command::Dump, {M::ignore()}},
        {"a state '1' to a text command", Command::Text, {M::reply("(1)")}},
        {"a state '1' to a dump", Command::Dump, {M::reply("(1)")}},
        {"a dump reply starting 'x'", Command::Dump, {M::reply("x" + dumpReply(0x410000, 8))}},
        {"a dump reply of 'x' alone", Command::Dump, {M::reply("x")}},
        {"'!' once instead of a text reply", Command::Text, {M::refuse()}},
        {"'!' once instead of a dump", Command::Dump, {M::refuse()}},
        {"'!' twice instead of a text reply", Command::Text, {M::refuse(), M::refuse()}},
        {"'!' twice instead of a dump", Command::Dump, {M::refuse(), M::refuse()}},
    };
    for (const auto& f : failures) {
        const Command command = f.command;
        const std::vector<M::Answer> answers = f.answers;
        all.push_back({f.name, [command, answers](Stage& t, O& o) {
                           t.scripted().play(answers);
                           o.push_back(t.call(command));
                       },
                       true, command == Command::Text ? Command::Dump : Command::Text});
    }
    // What was passed over at once, or was never answered, costs no more
    // after it.
    for (Misbehaviour& m : all) {
        const std::string name = m.name;
        if (name.starts_with("')' alone") || name.starts_with("a register read") ||
            name.starts_with("a dump answered by one") || name == "a dump answered by a longer dump" ||
            name.starts_with("a dump of escaped data") || name.starts_with("a dump refused"))
            m.quickFrom = 0;
        if (name == "a failed send") {
            m.quickFrom = 1;
            m.failsSends = true;
        }
        if (name.starts_with("a register read whose send failed") || name.starts_with("a send that failed"))
            m.failsSends = true;
    }
    return all;
}

std::vector<std::string> faultsOfMisbehaviour(MisbehaviourStage& t, const Misbehaviour& m, int round) {
    using Outcome = MisbehaviourStage::Outcome;
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what) { faults.push_back(what); };
    for (const std::string& f : t.faultsOfOwnReplies()) fault("before it: " + f);
    // Each round shifts which data the dumps after it carry.
    for (int i = 0; i < round; ++i) t.nextAddress();
    std::vector<Outcome> during;
    m.play(t, during);
    std::vector<Outcome> after;
    for (int i = 0; i < 4; ++i) {
        const bool text = (i % 2 == 0) == (m.firstAfter == Command::Text);
        after.push_back(t.call(text ? Command::Text : Command::Dump, 8, i == 0 ? m.firstAfterFill : 0));
    }
    for (std::size_t i = 0; i < during.size() + after.size(); ++i) {
        const Outcome& o = i < during.size() ? during[i] : after[i - during.size()];
        const std::string which = "call " + std::to_string(i) + " (" + std::to_string(during.size()) + " failing) ";
        if (o.timeOuts > 1) fault(which + "waited out more than one time-out");
        if (o.read > kMostReadACall) fault(which + "read without end");
        if (o.overran) fault(which + "outlasted a time-out of silence and a late reply");
        if (o.succeeded && !o.own) fault(which + "took another's reply as its own");
        // Bringing the link in step fails a call with a time-out, if at all.
        if (!o.succeeded && i >= during.size() && !Stage::silenceError(o.error) &&
            i - during.size() < std::size_t(t.callsToStep()))
            fault(which + "failed with " + std::to_string(o.error) + " as the link was brought in step");
    }
    const std::size_t stepping = static_cast<std::size_t>(t.callsToStep());
    for (std::size_t i = std::max(m.quickFrom, stepping); i < after.size(); ++i)
        if (after[i].timeOuts != 0) fault("command " + std::to_string(i) + " after the monitor answered normally waited");
    for (std::size_t i = std::max<std::size_t>(m.firstAfterRight ? 0 : 1, stepping); i < after.size(); ++i)
        if (!after[i].succeeded || !after[i].own)
            fault("command " + std::to_string(i) + " after the monitor answered normally failed with " +
                  std::to_string(after[i].error));
    if (t.unread() != 0) fault("replies were left unread");
    t.scripted().play({});
    if (faults.empty()) return faults;
    // What each call gave, for the message.
    std::string calls = std::string(m.name) + ", round " + std::to_string(round) + "; calls:";
    for (const auto* part : {&during, &after}) {
        for (const Outcome& o : *part)
            calls += (o.succeeded ? (o.own ? " right" : " another's") : " failed:" + std::to_string(o.error)) + "/" +
                     std::to_string(o.timeOuts);
        calls += part == &during ? " |" : "";
    }
    for (std::string& f : faults) f = calls + ": " + f;
    return faults;
}

}  // namespace qel::core::monitor::test
