// The methods against the live core, the target GUI library and qelvarsim,
// called over the socket as a client calls them.
#include "tests/host/automation/automation_fixture.h"

#include "core/api/err.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "platform/window/message_pump.h"
#include "tests/support/loaded_library.h"
#include "tests/support/slowed_process.h"

#include <QJsonDocument>

#include <dlfcn.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

namespace qel::host::automation::test {
namespace {

QJsonObject out(const QJsonObject& reply) { return reply.value("out").toObject(); }
int hr(const QJsonObject& reply) { return reply.value("hr").toInt(-1); }

std::vector<qint64> ints(const QJsonValue& array) {
    std::vector<qint64> values;
    for (const auto& element : array.toArray()) values.push_back(element.toInteger());
    return values;
}

// The loop program of the run tests:
//   001000  JSR.A 002000      call the function
//   001004  INC.W A0          count the returns
//   001006  JMP.A 001000      and again
//   002000  NOP
//   002001  RTS
void writeLoopProgram(TestClient& c) {
    const QJsonArray loop{0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};
    ASSERT_EQ(hr(c.call("Put_Mem_Array", {0x1000, loop.size(), 1, loop})), 0);
    ASSERT_EQ(hr(c.call("Put_Mem_Array", {0x2000, 2, 1, QJsonArray{0xDE, 0xDF}})), 0);
    ASSERT_EQ(hr(c.call("Put_reg", {17, 0x4000})), 0);
    ASSERT_EQ(hr(c.call("Put_PC", {0x1000})), 0);
}

// One call from another thread, as a second program would make it.
std::string blockingCall(const std::filesystem::path& socket, const std::string& body,
                         std::chrono::milliseconds silence = std::chrono::seconds(2)) {
    const int fd = connectTo(socket).release();
    if (fd < 0) return "no connection";
    const std::string frame = encodeFrame(body);
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    FrameReader reader;
    std::string reply;
    while (reader.next(reply) != FrameReader::Next::Message) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(silence.count())) <= 0) break;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        reader.append(std::string_view(chunk, std::size_t(got)));
    }
    ::close(fd);
    return reply;
}

// Waits, bounded, until the server has read all a client sent on `fd`.
bool readByServer(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int unread = 1; std::chrono::steady_clock::now() < deadline;) {
        if (::ioctl(fd, SIOCOUTQ, &unread) != 0) return false;
        if (unread == 0) return true;
        std::this_thread::yield();
    }
    return false;
}

TEST_F(AutomationTargetTest, RunsToABreakpointAndWaitsForTheStop) {
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Set_BP", {0x2001})), 0);
    const QJsonObject search = c->call("Search_BP", {0x2001});
    EXPECT_EQ(out(search).value("state").toInt(), 256);
    const QJsonObject first = c->call("Get_BP", {258});
    EXPECT_EQ(out(first).value("address").toInt(), 0x2001);
    c->call("advise");
    ASSERT_EQ(hr(c->call("Gb_exe")), 0);
    const QJsonObject wait = c->call("Wait_run");
    EXPECT_EQ(hr(wait), 0);
    EXPECT_EQ(out(wait).value("ret").toInt(), 1);
    EXPECT_EQ(out(c->call("Get_PC")).value("pc").toInt(), 0x2001);
    const QJsonObject run = c->call("Check_run");
    EXPECT_EQ(out(run).value("state").toInt(), 261);
    EXPECT_FALSE(c->takeEvents().empty()) << "the core's run and stop events reach the sink";

    ASSERT_EQ(hr(c->call("Disable_BP", {0x2001})), 0);
    EXPECT_EQ(out(c->call("Search_BP", {0x2001})).value("state").toInt(), 257);
    ASSERT_EQ(hr(c->call("All_Reset_BP")), 0);
    EXPECT_EQ(hr(c->call("Step_exe")), 0);
    EXPECT_EQ(out(c->call("Get_PC")).value("pc").toInt(), 0x1004) << "one step returns from the function";
}

TEST_F(AutomationTargetTest, WaitRunLetsOtherClientsInAndEndsWhenStopped) {
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Go_exe")), 0);
    std::string during;
    std::string stop;
    std::thread other([&] {
        during = blockingCall(socket_, R"({"id":1,"method":"Check_run"})");
        stop = blockingCall(socket_, R"({"id":2,"method":"Stop_exe"})");
    });
    const QJsonObject wait = c->call("Wait_run");
    other.join();
    EXPECT_EQ(hr(wait), 0);
    EXPECT_NE(during.find("\"state\":260"), std::string::npos) << during;
    EXPECT_NE(stop.find("\"hr\":0"), std::string::npos) << stop;
}

// A Stop_exe that reached the server with another client's Go_exe, before
// the go began: the STOP stops nothing of the run, whatever the length of
// its body (here a long id), up to the largest message.
TEST_F(AutomationTargetTest, AStopThatCameWithAGoIsAnsweredFirstWhateverItsLength) {
    auto go = client();
    auto stopper = client();
    writeLoopProgram(*go);
    const std::string shortest = R"({"id":"","method":"Stop_exe"})";
    for (const std::size_t length : {shortest.size(), std::size_t(512), std::size_t(513), kMaxMessage}) {
        SCOPED_TRACE("a Stop_exe of " + std::to_string(length) + " bytes");
        const std::string stop = R"({"id":")" + std::string(length - shortest.size(), 'x') + R"(","method":"Stop_exe"})";
        ASSERT_EQ(stop.size(), length);
        // All of the STOP but its last byte, then the go and that byte, so
        // that both are whole in one round and the go's client, the first
        // connected, has its turn first.
        const std::string frame = encodeFrame(stop);
        stopper->sendRaw(frame.substr(0, frame.size() - 1));
        // Read by the server to the last byte sent, so that the two sends
        // below find room and drive no round of their own.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int unread = 0;; server_->poll(std::chrono::milliseconds(1))) {
            ASSERT_EQ(::ioctl(stopper->fd(), SIOCOUTQ, &unread), 0);
            if (unread == 0) break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << unread << " bytes of the STOP never read";
        }
        go->sendRaw(encodeFrame(R"({"id":1,"method":"Go_exe"})"));
        stopper->sendRaw(frame.substr(frame.size() - 1));
        const QJsonObject started = go->next(std::chrono::seconds(5));
        EXPECT_EQ(hr(started), 0) << QJsonDocument(started).toJson().toStdString();
        EXPECT_FALSE(stopper->next(std::chrono::seconds(5)).isEmpty()) << "the Stop_exe was never answered";
        EXPECT_EQ(out(go->call("Check_run")).value("state").toInt(), 260) << "the STOP stopped the run begun after it";
        ASSERT_EQ(hr(stopper->call("Stop_exe")), 0);
    }
}

// A client's ReceiveBlock for bytes that never come, while the program
// runs: another client's Stop_exe, served while the block is waited for,
// ends the wait, and the call hands the STOP back to its turn, which stops
// the program as the call ends.
TEST_F(AutomationTargetTest, AStopThatEndedAReceiveBlockStopsTheRunningProgram) {
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Go_exe")), 0);
    ASSERT_EQ(out(c->call("Check_run")).value("state").toInt(), 260);
    std::string during;
    std::string stop;
    std::thread other([&, fd = c->fd()] {
        // The ReceiveBlock read by the server before anything else comes:
        // what comes after is served while the block is waited for.
        if (!readByServer(fd)) return;
        during = blockingCall(socket_, R"({"id":1,"method":"Check_run"})");
        stop = blockingCall(socket_, R"({"id":2,"method":"Stop_exe"})");
    });
    const QJsonObject received = c->call("ReceiveBlock", {16});
    other.join();
    EXPECT_NE(during.find("\"state\":260"), std::string::npos) << during;
    EXPECT_NE(stop.find("\"hr\":0"), std::string::npos) << "Stop_exe: " << stop;
    EXPECT_EQ(out(received).value("ret").toInt(-1), 0) << QJsonDocument(received).toJson().toStdString();
    EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 16391u);
    EXPECT_EQ(out(c->call("Check_run")).value("state").toInt(), 261) << "the program runs on after the STOP";
    if (out(c->call("Check_run")).value("state").toInt() != 261) c->call("Stop_exe");
}

// The same STOP, but the simulator is held still before it comes: the stop
// the gathering's turn sends as it ends gets no reply within the link's
// time-out, and the program may run on. The Stop_exe, answered as the turn
// is freed, must not say it stopped the program.
TEST_F(AutomationTargetTest, AStopWhoseStopFailedAsTheWorkEndedIsNoSuccess) {
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Go_exe")), 0);
    std::string during;
    std::string stop;
    std::optional<qel::test::HeldProcess> held;
    std::thread other([&, fd = c->fd()] {
        if (!readByServer(fd)) return;
        // Answered from inside the gathering's wait: the turn is held.
        during = blockingCall(socket_, R"({"id":1,"method":"Check_run"})");
        held.emplace(sim_->pid());
        // Past the link's time-out, which the stop at the turn's end waits out.
        stop = blockingCall(socket_, R"({"id":2,"method":"Stop_exe"})", std::chrono::seconds(60));
    });
    const QJsonObject received = c->call("ReceiveBlock", {16});
    other.join();
    held.reset();
    EXPECT_NE(during.find("\"state\":260"), std::string::npos) << during;
    ASSERT_FALSE(stop.empty()) << "the Stop_exe was never answered";
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(stop)).object();
    EXPECT_EQ(out(answer).value("ret").toInt(-1), 0) << "a failed stop answered as success: " << stop;
    EXPECT_EQ(hr(answer), 1) << stop;
    EXPECT_EQ(out(received).value("ret").toInt(-1), 0) << QJsonDocument(received).toJson().toStdString();
    // The simulator, let go, takes the stop it was sent.
    if (out(c->call("Check_run")).value("state").toInt() != 261) c->call("Stop_exe");
}

TEST_F(AutomationTargetTest, WaitRunEndsWhenItsClientLeaves) {
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Go_exe")), 0);
    c->sendRaw(encodeFrame(R"({"id":9,"method":"Wait_run"})"));
    std::thread leave([fd = c->fd()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::shutdown(fd, SHUT_RDWR);
    });
    const auto started = std::chrono::steady_clock::now();
    server_->poll(std::chrono::milliseconds(10));
    leave.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    server_->poll(std::chrono::milliseconds(0));
    EXPECT_EQ(server_->clientCount(), 0u);
    auto next = client();
    EXPECT_EQ(out(next->call("Check_run")).value("state").toInt(), 260);
    EXPECT_EQ(hr(next->call("Stop_exe")), 0);
}

// The desktop's close, held while the call runs below its event loop,
// arrives through a pass of the pump the call runs; the wait returns its
// reply and leaves the target running.
TEST_F(AutomationTargetTest, WaitRunReturnsWhenTheDesktopsCloseIsHeld) {
    class ClosingPump final : public win::MessagePump {
    public:
        explicit ClosingPump(win::MessagePump& inner) : inner_(inner) {}
        void pumpPending() override {
            if (++passes_ == 3) setDesktopClose(DesktopClose::Held);
            inner_.pumpPending();
        }
        bool queueEmpty() const override { return inner_.queueEmpty(); }

    private:
        win::MessagePump& inner_;
        int passes_ = 0;
    };
    auto c = client();
    writeLoopProgram(*c);
    ASSERT_EQ(hr(c->call("Go_exe")), 0);
    win::MessagePump& before = win::messagePump();
    ClosingPump closing(before);
    win::setMessagePump(&closing);
    const QJsonObject wait = c->call("Wait_run");
    win::setMessagePump(&before);
    const bool held = closeHeld();
    setDesktopClose(DesktopClose::None);
    EXPECT_TRUE(held);
    EXPECT_EQ(out(wait).value("ret").toInt(-1), 0);
    EXPECT_EQ(out(c->call("Check_run")).value("state").toInt(), 260);
    EXPECT_EQ(hr(c->call("Stop_exe")), 0);
}

TEST_F(AutomationTargetTest, MemoryUnitsReadAndWriteWholeValues) {
    auto c = client();
    struct Case {
        int unit;
        qint64 value;
        qint64 readBack;
    };
    // Units other than 2 and 4 move single bytes; unit 4 keeps all 32 bits.
    for (const Case& test : {Case{1, 0x1A5, 0xA5}, Case{2, 0x12345, 0x2345}, Case{3, 0x7E, 0x7E},
                             Case{4, qint64(0xDEADBEEFu), qint64(std::int32_t(0xDEADBEEFu))}}) {
        ASSERT_EQ(hr(c->call("Put_Mem", {0x3000, test.unit, test.value})), 0) << test.unit;
        const QJsonObject reply = c->call("Get_Mem", {0x3000, test.unit});
        EXPECT_EQ(out(reply).value("value").toInteger(), test.readBack) << test.unit;
    }
    const QJsonArray words{qint64(0x89ABCDEFu), 0x01234567, -1};
    ASSERT_EQ(hr(c->call("Put_Mem_Array", {0x3100, 3, 4, words})), 0);
    const QJsonArray back = out(c->call("Get_Mem_Array", {0x3100, 3, 4})).value("values").toArray();
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].toInteger(), qint64(std::int32_t(0x89ABCDEFu)));
    EXPECT_EQ(back[1].toInteger(), 0x01234567);
    EXPECT_EQ(back[2].toInteger(), -1);
    EXPECT_EQ(ints(out(c->call("Get_Mem_Array", {0x3100, 2, 7})).value("values")), (std::vector<qint64>{0xEF, 0xCD}))
        << "unit 7 reads bytes; the target is little-endian";
}

TEST_F(AutomationTargetTest, BitsAreReadSetAndClearedWithinTheByte) {
    auto c = client();
    ASSERT_EQ(hr(c->call("Put_Mem", {0x3200, 1, 0x80})), 0);
    EXPECT_EQ(out(c->call("Get_Bit", {0x3200, 7})).value("value").toInt(), 1);
    EXPECT_EQ(out(c->call("Get_Bit", {0x3200, 0})).value("value").toInt(), 0);
    for (const char* method : {"Get_Bit", "Set_Bit", "Clear_Bit"}) {
        QJsonArray params{0x3200, 8};
        const QJsonObject reply = c->call(method, params);
        EXPECT_EQ(hr(reply), 1) << method;
        EXPECT_TRUE(out(reply).isEmpty()) << method;
        EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 1603u) << method;
    }
    EXPECT_EQ(out(c->call("Set_Bit", {0x3200, 0})).value("ret").toInt(), 1);
    EXPECT_EQ(out(c->call("Set_Bit", {0x3200, 7})).value("ret").toInt(), 1);
    EXPECT_EQ(out(c->call("Get_Mem", {0x3200, 1})).value("value").toInt(), 0x81);
    EXPECT_EQ(hr(c->call("Clear_Bit", {0x3200, 7})), 0);
    EXPECT_EQ(out(c->call("Get_Mem", {0x3200, 1})).value("value").toInt(), 0x01);
}

TEST_F(AutomationTargetTest, FillAndMoveFollowTheirUnits) {
    auto c = client();
    const QJsonObject refused = c->call("Fill", {0x3300, 4, 3, 0x55});
    EXPECT_EQ(hr(refused), 1);
    EXPECT_EQ(out(refused).value("ret").toInt(-1), 0);
    EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 6605u);
    ASSERT_EQ(hr(c->call("Fill", {0x3300, 2, 2, 0xBEEF})), 0);
    EXPECT_EQ(ints(out(c->call("Get_Mem_Array", {0x3300, 5, 1})).value("values")),
              (std::vector<qint64>{0xEF, 0xBE, 0xEF, 0xBE, 0x00}));
    ASSERT_EQ(hr(c->call("Move", {0x3300, 2, 0x3400, 2})), 0);
    EXPECT_EQ(out(c->call("Get_Mem", {0x3400, 4})).value("value").toInteger(), qint64(std::int32_t(0xBEEFBEEFu)));
    EXPECT_EQ(out(c->call("Move", {0x3300, 1, 0x3500, 4})).value("ret").toInt(-1), 0);
}

TEST_F(AutomationTargetTest, BufferLimitsAreRefusedWith6605AndNothingHandedBack) {
    auto c = client();
    const QString longText(256, QChar('a'));
    struct Case {
        const char* method;
        QJsonArray params;
    };
    const Case cases[] = {
        {"Put_Mem_Array", {0, 3, 1, QJsonArray{1, 2}}},
        {"Get_rram", {0, 4097}},
        {"Get_cv_data", {0, 32768}},
        {"Get_cv_data", {16, 0}},
        // Counted unsigned, as the core counts them: 512 MiB of coverage.
        {"Get_cv_data", {0, qint64(0xFFFFFFFFu)}},
        {"Get_cv_data", {0, -1}},
        {"Get_cv_data", {7, qint64(4294967289u)}},
        {"Get_cv_data", {qint64(0x80000000u), qint64(0xFFFFFFF8u)}},
        {"ReceiveBlock", {8193}},
        {"SendBlock", {"AAAA", 4}},
        {"StorSym", {longText, 1}},
        {"Puts", {QString(255, QChar('p'))}},
        {"Cmd_parse", {QString(255, QChar('c'))}},
        {"SetObjScope", {QString(8192, QChar('s'))}},
    };
    for (const auto& test : cases) {
        const QJsonObject reply = c->call(test.method, test.params);
        EXPECT_EQ(hr(reply), 1) << test.method;
        EXPECT_TRUE(out(reply).isEmpty()) << test.method << QJsonDocument(reply).toJson().toStdString();
        EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 6605u) << test.method;
    }
    // At the limits themselves the calls go through.
    EXPECT_EQ(out(c->call("Get_cv_data", {0x1000, 0x1000 + 32767})).value("bits").toArray().size(), 4096);
    EXPECT_EQ(hr(c->call("Puts", {QString(254, QChar('p'))})), 0);
}

// One array is one target request of fewer than 65,536 bytes, counted as
// values x unit x access width: a count the core would refuse is refused
// before, with the parameter error of the methods' other refusals.
TEST_F(AutomationTargetTest, MemoryArraysStopAtTheLimitOfOneTargetRequest) {
    auto c = client();
    struct Case {
        int unit;
        int limit;
    };
    for (const Case& test : {Case{1, 65535}, Case{2, 16383}, Case{3, 65535}, Case{4, 4095}}) {
        SCOPED_TRACE(test.unit);
        const QJsonObject read = c->call("Get_Mem_Array", {0x10000, test.limit, test.unit});
        EXPECT_EQ(hr(read), 0);
        EXPECT_EQ(out(read).value("values").toArray().size(), test.limit);
        QJsonArray values;
        for (int i = 0; i <= test.limit; ++i) values.append(i & 0x7F);
        EXPECT_EQ(hr(c->call("Put_Mem_Array", {0x10000, test.limit, test.unit, values})), 0);

        const std::string named = "ERROR 6605: Data value is out of range.\n";
        for (const QJsonArray& params : {QJsonArray{0x10000, test.limit + 1, test.unit},
                                         QJsonArray{0x10000, -1, test.unit},
                                         QJsonArray{0x10000, test.limit + 1, test.unit, values},
                                         QJsonArray{0x10000, -1, test.unit, values}}) {
            const char* method = params.size() == 3 ? "Get_Mem_Array" : "Put_Mem_Array";
            SCOPED_TRACE(method + QJsonDocument(params).toJson(QJsonDocument::Compact).left(40).toStdString());
            const QJsonObject refused = c->call(method, params);
            EXPECT_EQ(hr(refused), 1);
            EXPECT_TRUE(out(refused).isEmpty());
            EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 6605u);
            EXPECT_EQ(hr(c->call("DispErrMsg")), 0);
            const auto shown = ui_->callsOf(ui::UiCall::Kind::MessageBox);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().text, named);
        }
    }
}

// Fill and Move take the range's end as address + count x unit - 1: with a
// count of 0 or one past 0xFFFFFFFF, 32-bit arithmetic would hand the core a
// different range, which it would fill or copy.
TEST_F(AutomationTargetTest, FillAndMoveRefuseRangesThatWouldWrap) {
    auto c = client();
    ASSERT_EQ(hr(c->call("Fill", {0x3600, 4, 1, 0x55})), 0);
    struct Case {
        const char* method;
        QJsonArray params;
    };
    const Case cases[] = {
        {"Fill", {0x3600, qint64(0x80000001u), 2, 0xBEEF}},
        {"Fill", {0x3600, 0x40000001, 4, 0x12345678}},
        {"Fill", {0x3600, 0, 1, 0xAA}},
        {"Move", {0x3600, qint64(0x80000001u), 0x3700, 2}},
        {"Move", {0x3600, qint64(0xFFFFFFFFu), 0x3700, 1}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(QJsonDocument(test.params).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject reply = c->call(test.method, test.params);
        EXPECT_EQ(hr(reply), 1);
        EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 6605u);
    }
    EXPECT_EQ(ints(out(c->call("Get_Mem_Array", {0x3600, 4, 1})).value("values")),
              (std::vector<qint64>{0x55, 0x55, 0x55, 0x55}));
    EXPECT_EQ(ints(out(c->call("Get_Mem_Array", {0x3700, 2, 1})).value("values")), (std::vector<qint64>{0, 0}));
}

TEST_F(AutomationTargetTest, CoverageArrayCoversWholeUnitsOfEightAddresses) {
    auto c = client();
    const QJsonObject reply = c->call("Get_cv_data", {0x1003, 0x1010});
    EXPECT_EQ(out(reply).value("bits").toArray().size(), 3);
    EXPECT_EQ(out(reply).value("first").toInt(), 0x1000);
    EXPECT_EQ(out(reply).value("last").toInt(), 0x1017);
}

TEST_F(AutomationTargetTest, SymbolsEvaluationLoadingAndCommands) {
    auto c = client();
    ASSERT_EQ(hr(c->call("StorSym", {"counter", 0x1234})), 0)
        << reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))();
    EXPECT_EQ(out(c->call("SymToVal", {1, "counter"})).value("value").toInt(), 0x1234);
    EXPECT_EQ(out(c->call("ValToSym", {1, 0x1234})).value("name").toString(), "counter");
    EXPECT_TRUE(out(c->call("ValToSym", {1, 0x7777})).value("name").isNull());
    // The address comes first in the methods, the bit number first in the core.
    ASSERT_EQ(hr(c->call("StorBit", {"ready", 0x3600, 5})), 0);
    const QJsonObject bit = out(c->call("BitToVal", {"ready"}));
    EXPECT_EQ(bit.value("x").toInt(), 0x3600);
    EXPECT_EQ(bit.value("y").toInt(), 5);
    EXPECT_EQ(out(c->call("ValToBit", {0x3600, 5})).value("name").toString(), "ready");

    EXPECT_EQ(out(c->call("Eval", {"counter", 16, 1})).value("value").toInt(), 0x1234);
    const QJsonObject radix = c->call("Eval", {"10", 16, 0});
    EXPECT_EQ(hr(radix), 0);
    EXPECT_EQ(out(radix).value("value").toInt(), 0x10);

    const QJsonObject line = c->call("AddrToLine", {0x1000});
    EXPECT_EQ(hr(line), 1);
    EXPECT_EQ(out(line).value("line").toInt(-1), 0);
    EXPECT_EQ(out(line).value("file").toString(""), "");

    const QJsonObject load = c->call("LoadFile", {"", 4});
    EXPECT_EQ(hr(load), 1);
    EXPECT_EQ(out(load).value("ret").toInt(-1), 0);
    EXPECT_EQ(reinterpret_cast<decltype(&::ERR_GetErrID)>(core("ERR_GetErrID"))(), 1551u);

    EXPECT_EQ(out(c->call("RequestMode", {1})).value("result").toInt(), 1);
    EXPECT_EQ(out(c->call("RequestMode", {5})).value("result").toInt(), 0);
}

TEST_F(AutomationTargetTest, CommandLinesRunWithTheirResultInRet) {
    if (!commandsReady_) GTEST_SKIP() << "the command language could not bind the core";
    auto c = client();
    const QJsonObject command = c->call("Cmd_parse", {"mb 3700, 5a"});
    EXPECT_EQ(hr(command), 0);
    EXPECT_EQ(out(command).value("ret").toInt(), 1);
    EXPECT_EQ(out(c->call("Get_Mem", {0x3700, 1})).value("value").toInt(), 0x5A);
    const QJsonObject failed = c->call("Cmd_parse", {"no_such_command"});
    EXPECT_EQ(hr(failed), 0) << "the command's failure is in ret alone";
    EXPECT_EQ(out(failed).value("ret").toInt(-1), 0);

}

TEST_F(AutomationTargetTest, WithoutTheCommandLanguageCmdParseAnswersSFalse) {
    automationObject().setCommandsReady(false);
    auto c = client();
    const QJsonObject command = c->call("Cmd_parse", {"mb 3700, 5a"});
    EXPECT_EQ(hr(command), 1);
    EXPECT_TRUE(out(command).isEmpty());
}

TEST_F(AutomationTargetTest, TraceQueriesTheCoreDoesNotKeepFailCleanly) {
    auto c = client();
    const QJsonObject bus = c->call("Get_rtt_bus", {0});
    EXPECT_EQ(hr(bus), 1);
    EXPECT_EQ(out(bus).value("text").toString("x"), "");
    const QJsonObject separate = c->call("Get_rtt_data_separate", {0});
    EXPECT_EQ(hr(separate), 1);
    EXPECT_EQ(out(separate).keys(), QStringList{"ret"});
}

class ReceiveBlockTest : public AutomationServerTest {
protected:
    qel::test::LoadedLibrary stub_{"libqelautomation_stub_transport.so"};
};

TEST_F(ReceiveBlockTest, BlocksArrivingInPartsAreGatheredWhole) {
    ASSERT_TRUE(stub_) << stub_.error();
    vqbApp().SetModules(core_.get(), gui_.get(), stub_.get(), nullptr);
    auto script = reinterpret_cast<void (*)(const int*, int)>(::dlsym(stub_.get(), "StubTransport_Script"));
    const int parts[] = {60, 40};
    script(parts, 2);
    auto c = client();
    const QJsonObject reply = c->call("ReceiveBlock", {100});
    ASSERT_EQ(hr(reply), 0) << QJsonDocument(reply).toJson().toStdString();
    const QByteArray data = QByteArray::fromBase64(out(reply).value("data").toString().toLatin1());
    ASSERT_EQ(data.size(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(std::uint8_t(data[i]), i) << i;

    // Nothing at all arriving is a failure, data untouched.
    script(parts, 0);
    const QJsonObject none = c->call("ReceiveBlock", {10});
    EXPECT_EQ(hr(none), 1);
    EXPECT_FALSE(out(none).contains("data"));

    // Blocks go out as bytes, zeros included.
    const QByteArray block("\x00\x01\xFF\x00", 4);
    EXPECT_EQ(hr(c->call("SendBlock", {QString::fromLatin1(block.toBase64()), 4})), 0);
    int length = 0;
    auto sent = reinterpret_cast<const char* (*)(int*)>(::dlsym(stub_.get(), "StubTransport_Sent"))(&length);
    EXPECT_EQ(QByteArray(sent, length), block);
}

// The raw blocks' lengths and counts from the table of numbers a client may
// send: each is refused or served within the block, never beyond the data.
TEST_F(ReceiveBlockTest, BlockLengthsFromEveryNumberGetADefinedReply) {
    ASSERT_TRUE(stub_) << stub_.error();
    vqbApp().SetModules(core_.get(), gui_.get(), stub_.get(), nullptr);
    auto script = reinterpret_cast<void (*)(const int*, int)>(::dlsym(stub_.get(), "StubTransport_Script"));
    auto c = client();
    const QString eight = QString::fromLatin1(QByteArray(8, '\x5A').toBase64());
    for (const qint64 number : {qint64(0), qint64(1), qint64(7), qint64(0x7FFFFFFF), qint64(0x80000000),
                                qint64(0xFFFFFFF8), qint64(0xFFFFFFFF), qint64(-1)}) {
        SCOPED_TRACE(number);
        const int parts[] = {3, 4, 9000};
        script(parts, 3);
        const QJsonObject received = c->call("ReceiveBlock", {number});
        const bool fits = number >= 0 && number <= 8192;
        EXPECT_EQ(hr(received), fits ? 0 : 1);
        EXPECT_EQ(QByteArray::fromBase64(out(received).value("data").toString().toLatin1()).size(),
                  fits ? number : 0);
        const QJsonObject sent = c->call("SendBlock", {eight, number});
        EXPECT_EQ(hr(sent), number >= 0 && number <= 8 ? 0 : 1);
    }
}

}  // namespace
}  // namespace qel::host::automation::test
