#include "lan_peer.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/sim_process.h"
#include "transport/transport_error.h"
#include "transport/udp/lan_transport.h"
#include "transport/udp/take_over_question.h"
#include "transport_fixture.h"

#include <numeric>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::LanTransport;
namespace code = qel::transport::lan::code;

// A try that a peer which answers never waits out: the peer's thread or
// process answers within it however long the machine leaves it unscheduled.
constexpr auto kAnsweredTry = 20s;
// The try of an exchange that is meant to go unanswered: only how many
// tries it made is looked at, so its length is free.
constexpr auto kSilentTry = 50ms;
// The try of a link whose peer drops answers on purpose: each drop waits
// one out.
constexpr auto kLostAnswerTry = 250ms;

class LanLink : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }
    void TearDown() override {
        ui::installUiServices(nullptr);
        TransportTest::TearDown();
    }
    // A link opened on the port, four tries as COM_Open gives, each as
    // long as `tryWait`.
    static int open(LanTransport& link, int port, int tries = 4,
                    std::chrono::milliseconds tryWait = kAnsweredTry) {
        link.setTryWait(tryWait);
        link.SetTimeOut(tries);
        return link.Open(2, "127.0.0.1", port);
    }
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

TEST_F(LanLink, ABlockTravelsInNumberedFragmentsOfAtMost452Bytes) {
    LanPeer peer;
    LanTransport link;
    ASSERT_EQ(open(link, peer.port()), 1);
    std::string block(1000, '\0');
    std::iota(block.begin(), block.end(), '\0');
    ASSERT_EQ(link.Send(block.data(), 1000), 1);

    const auto fragments = peer.heardOf(code::kData);
    ASSERT_EQ(fragments.size(), 3u);
    const std::size_t sizes[] = {452, 452, 96};
    std::string joined;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto h = fragments[i].header();
        EXPECT_EQ(fragments[i].bytes.size(), 18 + sizes[i]);
        EXPECT_EQ(h.more, i < 2 ? 1 : 0);
        EXPECT_EQ(h.sequence, i + 1);
        joined.append(fragments[i].bytes.begin() + 18, fragments[i].bytes.end());
    }
    EXPECT_EQ(joined, block);
    // The connect went first with sequence 0, after the query on the next port.
    const auto all = peer.heard();
    ASSERT_GE(all.size(), 2u);
    EXPECT_TRUE(all[0].query);
    EXPECT_EQ(all[0].header().code, code::kQuery);
    EXPECT_EQ(all[1].header().code, code::kConnect);
    EXPECT_EQ(all[1].header().sequence, 0);
    EXPECT_TRUE(ui_->calls().empty()) << "nobody holds the emulator: nothing to ask";
}

TEST_F(LanLink, StillWorkingAnswersUseNoTryButCannotGoOnForever) {
    std::atomic<int> working{5};
    LanPeer peer([&](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (!heard.query && h.code == code::kData) {
            std::vector<Datagram> out(static_cast<std::size_t>(std::max(working.load(), 0)),
                                      lanAnswer(code::kDataWorking, h.sequence));
            if (working >= 0) out.push_back(lanAnswer(code::kDataDone, h.sequence));
            return out;
        }
        return LanPeer::plainAnswers(heard);
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port(), 2), 1);
    EXPECT_EQ(link.Send("abc", 3), 1);
    EXPECT_EQ(peer.heardOf(code::kData, 1).size(), 1u) << "five still-working answers on two tries";

    // A peer that says it is still working to every datagram, and then
    // nothing, fails the send on its tries: each try sends the fragment once.
    working = -1;
    LanPeer endless([&](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (!heard.query && h.code == code::kData) return std::vector<Datagram>{lanAnswer(code::kDataWorking, h.sequence)};
        return LanPeer::plainAnswers(heard);
    });
    LanTransport stuck;
    ASSERT_EQ(open(stuck, endless.port(), 2), 1);
    stuck.setTryWait(kSilentTry);
    EXPECT_EQ(stuck.Send("abc", 3), 0);
    EXPECT_EQ(stuck.lastError(), kCannotSend);
    EXPECT_EQ(endless.heardOf(code::kData, 2).size(), 2u) << "one send per try";
}

TEST_F(LanLink, AStaleAnswerIsPassedOverWithoutSendingAgainAcrossTheWrap) {
    // Each fragment is answered first with the acknowledgement of the one
    // before, then with its own.
    LanPeer peer([](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (!heard.query && h.code == code::kData)
            return std::vector<Datagram>{lanAnswer(code::kDataDone, std::uint16_t(h.sequence - 1)),
                                         lanAnswer(code::kDataDone, h.sequence)};
        return LanPeer::plainAnswers(heard);
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port()), 1);
    link.setSequence(65530);
    const std::string block(7 * 452, 'w');
    ASSERT_EQ(link.Send(block.data(), static_cast<int>(block.size())), 1);
    const auto fragments = peer.heardOf(code::kData, 7);
    ASSERT_EQ(fragments.size(), 7u) << "no fragment was sent twice";
    const std::uint16_t expected[] = {65531, 65532, 65533, 65534, 65535, 0, 1};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(fragments[i].header().sequence, expected[i]);
    EXPECT_EQ(link.sequence(), 1);
}

// An emulator that goes on after a stall answers every repeat it missed: a
// backlog of answers to earlier exchanges, more than the link has tries,
// comes before the answer to the exchange under way. It is passed over
// within the try, so the exchange gets its own answer; stale answers alone
// still end the exchange once its tries have passed.
TEST_F(LanLink, ABacklogOfStaleAnswersUsesNoTries) {
    constexpr std::size_t kBacklog = 6;
    std::atomic<bool> answersItsOwn{true};
    LanPeer peer([&](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (heard.query || h.code != code::kData) return LanPeer::plainAnswers(heard);
        std::vector<Datagram> out(kBacklog, lanAnswer(code::kDataDone, std::uint16_t(h.sequence - 1)));
        if (answersItsOwn) out.push_back(lanAnswer(code::kDataDone, h.sequence));
        return out;
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port()), 1);
    const std::string block(2 * 452, 'b');
    ASSERT_EQ(link.Send(block.data(), static_cast<int>(block.size())), 1) << link.lastError();
    EXPECT_EQ(peer.heardOf(code::kData, 2).size(), 2u) << "no fragment was sent twice";

    answersItsOwn = false;
    link.setTryWait(kSilentTry);
    EXPECT_EQ(link.Send("abc", 3), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
    EXPECT_EQ(peer.heardOf(code::kData, 6).size(), 6u) << "one send per try, four tries";
}

TEST_F(LanLink, AnAnswerAheadOfTheCounterFailsTheExchange) {
    LanPeer peer([](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (!heard.query && h.code == code::kData)
            return std::vector<Datagram>{lanAnswer(code::kDataDone, std::uint16_t(h.sequence + 1))};
        return LanPeer::plainAnswers(heard);
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port()), 1);
    link.setSequence(0xFFFF);
    EXPECT_EQ(link.Send("x", 1), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
}

TEST_F(LanLink, AReceiveCopiesNoMoreThanAskedAndKeepsTheRest) {
    LanPeer peer([](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (!heard.query && h.code == code::kRequestData)
            return std::vector<Datagram>{lanAnswer(code::kData, h.sequence, 100, 0x5A)};
        return LanPeer::plainAnswers(heard);
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port()), 1);
    std::vector<char> buffer(2048 + 1, 0);
    EXPECT_EQ(link.Receive(buffer.data(), 2048), 0);
    EXPECT_EQ(link.lastError(), kShortBlock);
    EXPECT_EQ(link.lastReceiveSize(), 100);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5A), 100);

    std::vector<char> small(60, 0);
    EXPECT_EQ(link.Receive(small.data(), 50), 1);
    EXPECT_EQ(link.lastReceiveSize(), 50);
    EXPECT_EQ(small[50], 0) << "nothing past the asked length";
    int pending = 0;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 1) << "the held half is waiting";
    EXPECT_EQ(link.Receive(buffer.data(), 2048), 0);
    EXPECT_EQ(link.lastReceiveSize(), 50);
    EXPECT_EQ(peer.heardOf(code::kRequestData, 2).size(), 2u) << "the held bytes needed no request";
}

// An emulator that stalled answers, once it goes on, the requests for data
// the link gave up meanwhile, in order, before the one under way; the first
// answer of each took its bytes from the emulator's output, so they are the
// reply stream's next bytes and must come before the newer ones, once each
// however often the answer is repeated.
TEST_F(LanLink, DataAnsweredAfterTheRequestWasGivenUpComeFirstAndOnce) {
    std::atomic<int> givenUp{-1};
    LanPeer peer([&](const HeardDatagram& heard) {
        const auto h = heard.header();
        if (heard.query || h.code != code::kRequestData) return LanPeer::plainAnswers(heard);
        if (givenUp < 0) givenUp = h.sequence;
        if (h.sequence == givenUp) return std::vector<Datagram>{};
        const auto late = static_cast<std::uint16_t>(givenUp);
        return std::vector<Datagram>{lanAnswer(code::kData, late, 100, 0xA1), lanAnswer(code::kData, late, 100, 0xA1),
                                     lanAnswer(code::kData, h.sequence, 100, 0xB2)};
    });
    LanTransport link;
    ASSERT_EQ(open(link, peer.port(), 4, kSilentTry), 1);
    std::vector<char> buffer(452, 0);
    EXPECT_EQ(link.Receive(buffer.data(), 452), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);

    link.setTryWait(kAnsweredTry);
    std::string stream;
    for (int receive = 0; receive < 2; ++receive) {
        EXPECT_EQ(link.Receive(buffer.data(), 80), 1) << link.lastError();
        stream.append(buffer.data(), static_cast<std::size_t>(link.lastReceiveSize()));
    }
    EXPECT_EQ(link.Receive(buffer.data(), 452), 0);
    EXPECT_EQ(link.lastError(), kShortBlock);
    stream.append(buffer.data(), static_cast<std::size_t>(link.lastReceiveSize()));
    EXPECT_EQ(stream, std::string(100, char(0xA1)) + std::string(100, char(0xB2)));
    int pending = 1;
    link.setTryWait(kSilentTry);
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0) << "the repeated late answer was served twice";
}

TEST_F(LanLink, DatagramsOfAWrongSizeAreSilence) {
    struct Case {
        const char* name;
        std::size_t size;  // of the bad datagram sent before the good one
    };
    for (const Case c : {Case{"under the header", 17}, Case{"over the limit", 471}, Case{"empty", 0}}) {
        LanPeer peer([&](const HeardDatagram& heard) {
            const auto h = heard.header();
            if (!heard.query && h.code == code::kData) {
                Datagram bad = lanAnswer(code::kDataDone, h.sequence, 460);
                bad.resize(c.size);
                // A block of "f" hears nothing else.
                if (heard.bytes.size() > 18 && heard.bytes[18] == 'f')
                    return std::vector<Datagram>{bad};
                return std::vector<Datagram>{bad, lanAnswer(code::kDataDone, h.sequence)};
            }
            return LanPeer::plainAnswers(heard);
        });
        LanTransport link;
        ASSERT_EQ(open(link, peer.port(), 2), 1) << c.name;
        EXPECT_EQ(link.Send("g", 1), 1) << c.name;
        EXPECT_EQ(peer.heardOf(code::kData, 1).size(), 1u) << c.name;
        // Nothing but bad answers: every try is silent.
        link.setTryWait(kSilentTry);
        EXPECT_EQ(link.Send("f", 1), 0) << c.name;
        EXPECT_EQ(link.lastError(), kCannotSend) << c.name;
        EXPECT_EQ(peer.heardOf(code::kData, 3).size(), 3u) << c.name << ": one send per try";
    }
}

TEST_F(LanLink, AShortQueryAnswerIsSilenceAndPortsWithoutAQueryPortAreRefused) {
    LanPeer peer([](const HeardDatagram& heard) {
        if (heard.query) {
            auto answer = transport::lan::encodeQueryAnswer({});
            answer.resize(33);
            return std::vector<Datagram>{answer};
        }
        return LanPeer::plainAnswers(heard);
    });
    LanTransport link;
    EXPECT_EQ(open(link, peer.port(), 4, kSilentTry), 0);
    EXPECT_EQ(link.lastError(), kCannotConnect);
    EXPECT_EQ(peer.heard(4).size(), 4u) << "four queries, no connect";
    for (int port : {0, 65535, -1, 70000}) {
        LanTransport bad;
        EXPECT_EQ(open(bad, port, 4, kSilentTry), 0) << port;
        EXPECT_EQ(bad.lastError(), kCannotConnect) << port;
    }
}

TEST_F(LanLink, TheQuestionNamesTheWholeAddress) {
    transport::lan::QueryAnswer answer;
    answer.inUse = 1;
    answer.ethernet = {0x0012, 0x3456, 0x00AB};
    answer.ipv4 = 0xC0A80A05;
    answer.port = 0x1F90;
    EXPECT_EQ(transport::takeOverQuestion(answer),
              "Emulater is already connected to other F/E.\n"
              "F/E Info: Ethernet Addr(123456AB) IP Addr(C0A80A05) IP Port(1F90).\n"
              "Would you like to connect with current F/E?");
    const auto bytes = transport::lan::encodeQueryAnswer(answer);
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[28], 0x05);  // least significant byte first
    EXPECT_EQ(bytes[31], 0xC0);
    const auto back = transport::lan::decodeQueryAnswer(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ipv4, answer.ipv4);
    EXPECT_EQ(back->port, answer.port);
    EXPECT_EQ(back->ethernet, answer.ethernet);
}

// Against the simulated emulator, a separate process.
class LanEmulatorLink : public LanLink {
protected:
    int start(const std::vector<std::string>& options) {
        std::string why;
        std::vector<std::string> args{"--udp", "0"};
        args.insert(args.end(), options.begin(), options.end());
        sim_ = test::SimProcess::start("qelvarsim", args, why);
        if (!sim_ || !sim_->tcpPort()) {
            ADD_FAILURE() << why;
            return 0;
        }
        return *sim_->tcpPort();
    }
    // One monitor command and its whole reply, read in 2048-byte receives as
    // the monitor layer reads.
    static std::string command(LanTransport& link, const std::string& frame, std::size_t replySize) {
        if (link.Send(frame.data(), static_cast<int>(frame.size())) != 1) return "send failed";
        std::string reply;
        char buffer[2048];
        while (reply.size() < replySize) {
            const int ok = link.Receive(buffer, static_cast<int>(std::min<std::size_t>(sizeof buffer, replySize - reply.size())));
            if (!ok && link.lastError() != kShortBlock) return reply + "<receive failed>";
            reply.append(buffer, static_cast<std::size_t>(link.lastReceiveSize()));
        }
        return reply;
    }
    std::optional<test::SimProcess> sim_;
};

TEST_F(LanEmulatorLink, DroppedAndRepeatedDatagramsLoseAndRepeatNoByte) {
    const int port = start({"--udp-faults"});
    ASSERT_GT(port, 0);
    LanTransport link;
    // Every answer the emulator drops costs a try (some fifteen here). An
    // emulator the machine leaves unscheduled for a try costs a repeat,
    // which is what the case looks at; only four tries' silence in a row
    // fails an exchange.
    ASSERT_EQ(open(link, port, 4, kLostAnswerTry), 1);
    for (int round = 0; round < 6; ++round) {
        const std::string value = round % 2 ? "00AB" : "0034";
        ASSERT_EQ(command(link, "(42" "010000" "1000" "0" + value + ")", 3), "(0)") << round;
        const std::string reply = command(link, "(41" "010000" "0" "1000)", 2 + 0x1000 + 3);
        ASSERT_EQ(reply.size(), 2u + 0x1000 + 3) << round;
        EXPECT_EQ(reply.substr(0, 2), "(0");
        EXPECT_EQ(std::count(reply.begin() + 2, reply.begin() + 2 + 0x1000, char(std::stoi(value, nullptr, 16))), 0x1000)
            << round;
        EXPECT_EQ(reply.back(), ')');
        int pending = 1;
        EXPECT_EQ(link.Poll(&pending), 1);
        EXPECT_EQ(pending, 0) << "no byte left over or repeated";
    }
    EXPECT_EQ(link.Close(), 1);
}

TEST_F(LanEmulatorLink, ASecondFrontEndIsAskedAndTakesOverOnlyOnOk) {
    const int port = start({});
    ASSERT_GT(port, 0);
    LanTransport first;
    ASSERT_EQ(open(first, port), 1);
    EXPECT_TRUE(ui_->calls().empty());

    ui_->queueAnswer(ui::Answer::Cancel);
    LanTransport cancelled;
    EXPECT_EQ(open(cancelled, port), 0);
    EXPECT_EQ(cancelled.lastError(), kTargetInUse);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Connection Check");
    EXPECT_EQ(boxes[0].buttons, ui::Buttons::OkCancel);
    EXPECT_NE(boxes[0].text.find("IP Addr(7F000001)"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(ui_->beeps(), 1);
    EXPECT_EQ(first.Send("(", 1), 1) << "the first front end keeps the emulator";

    ui_->queueAnswer(ui::Answer::Ok);
    LanTransport second;
    ASSERT_EQ(open(second, port), 1);
    first.setTryWait(kSilentTry);
    EXPECT_EQ(first.Send("(", 1), 0) << "the emulator no longer answers the first";
    EXPECT_EQ(first.lastError(), kCannotSend);
    EXPECT_EQ(command(second, "(42" "010000" "0001" "0" "0011)", 3), "(0)");
}

TEST_F(LanEmulatorLink, ARefusedTakeOverFailsTheOpen) {
    const int port = start({"--udp-faults"});
    ASSERT_GT(port, 0);
    LanTransport first;
    ASSERT_EQ(open(first, port), 1);
    ui_->queueAnswer(ui::Answer::Ok);
    LanTransport second;
    EXPECT_EQ(open(second, port), 0);
    EXPECT_EQ(second.lastError(), kCannotConnect);
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
}

TEST_F(LanEmulatorLink, WithNobodyToAskTheAnswerIsCancel) {
    const int port = start({});
    ASSERT_GT(port, 0);
    ui::installUiServices(nullptr);  // the console
    LanTransport first;
    ASSERT_EQ(open(first, port), 1);
    LanTransport second;
    EXPECT_EQ(open(second, port), 0);
    EXPECT_EQ(second.lastError(), kTargetInUse);
    EXPECT_EQ(first.Send("(", 1), 1);
}

TEST_F(LanEmulatorLink, AKilledEmulatorFailsTheNextExchangeAtOnce) {
    const int port = start({});
    ASSERT_GT(port, 0);
    std::string host = "127.0.0.1";
    ASSERT_EQ(COM_Open(2, host.data(), port), 1);
    int kind = 0;
    EXPECT_EQ(COM_Is_Open(&kind), 1);
    EXPECT_EQ(kind, 2);
    sim_.reset();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(COM_SendBlock("(00)", 4), 0);
    EXPECT_EQ(COM_GetLastError(), kCannotSend);
    char buffer[16];
    EXPECT_EQ(COM_ReceiveBlock(buffer, 16), 0);
    EXPECT_EQ(COM_GetLastError(), kCannotReceive);
    EXPECT_LT(elapsedSince(start), 500ms) << "the peer's port is closed: no try is waited out";
    EXPECT_EQ(COM_Close(), 1);
}

}  // namespace
}  // namespace qel::testing
