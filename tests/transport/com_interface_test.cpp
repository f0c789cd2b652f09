/*
 * Tests the COM_ functions, which work on one current link and keep the last error for
 * COM_GetLastError. Most tests open a TCP link to a listener on the loopback address and check
 * return values, errors and the state left behind. A failing call replaces the stored error, so it
 * has to be read before the next call that may fail.
 */
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <vector>

namespace qel::testing {
namespace {

using namespace qel::transport::error;

class ComInterface : public TransportTest {
protected:
    // Kind 3 goes to TCP here because the text does not begin with "sim".
    int openTcp(LoopbackListener& listener) {
        std::string host = "127.0.0.1";
        return COM_Open(3, host.data(), listener.port());
    }
};

TEST_F(ComInterface, EveryCallWithoutALinkFailsWith16004) {
    char buffer[4];
    int value = 0;
    // The entries that need an argument capture the locals by reference, so the failures cannot be
    // put down to a null pointer.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"close", [] { return COM_Close(); }},
        {"send", [] { return COM_SendBlock("x", 1); }},
        {"receive", [&] { return COM_ReceiveBlock(buffer, 4); }},
        {"poll", [&] { return COM_ReceivePolling(&value); }},
        {"size", [&] { return COM_Return_data_size(&value); }},
        {"is open", [&] { return COM_Is_Open(&value); }},
        {"lock", [] { return COM_Lock(); }},
        {"unlock", [] { return COM_UnLock(); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(COM_GetLastError(), kNotConnected) << name;
    }
}

TEST_F(ComInterface, OpensThatNoLinkAcceptsLeaveNoLink) {
    struct Case {
        int kind;
        std::int32_t error;
    };
    // Text "x" and number 1: no host, card base, port base, device or
    // emulator index (a pointer is no index) that any link accepts.
    const Case cases[] = {{16, kBadParameter}, {22, kBadParameter}, {0, kBadParameter},
                          {-1, kBadParameter}, {2, kCannotConnect}, {4, kWrongKind},
                          {10, kBadSetting},   {11, kCannotConnect}, {12, kWrongKind},
                          {15, kWrongKind},    {17, kBadSetting},   {21, kBadSetting}};
    for (const auto& c : cases) {
        char text[] = "x";
        EXPECT_EQ(COM_Open(c.kind, text, 1), 0) << c.kind;
        // Read before COM_Is_Open, which fails without a link and overwrites the error with
        // kNotConnected.
        EXPECT_EQ(COM_GetLastError(), c.error) << c.kind;
        EXPECT_EQ(COM_Is_Open(nullptr), 0) << c.kind;
    }
}

TEST_F(ComInterface, TextBeginningSimInAnyCaseChoosesTheSimulatorLink) {
    // An unknown simulator name is refused by the simulator link (16010);
    // anything else goes to TCP, which cannot resolve it (16005).
    const std::pair<const char*, std::int32_t> cases[] = {
        {"simZ", kBadParameter}, {"SIMX", kBadParameter}, {"Sim", kBadParameter},
        {"si", kCannotConnect},  {"xsim", kCannotConnect}};
    for (const auto& [text, error] : cases) {
        // COM_Open takes a writable char*, so the literal is copied first.
        std::string copy = text;
        // Port 0 keeps the TCP link from asking any name service.
        EXPECT_EQ(COM_Open(3, copy.data(), 0), 0) << text;
        EXPECT_EQ(COM_GetLastError(), error) << text;
    }
}

TEST_F(ComInterface, SecondOpenFailsWith16000AndKeepsTheLink) {
    LoopbackListener listener;
    ASSERT_EQ(openTcp(listener), 1);
    // Kind 16 by itself gives kBadParameter, as the table of refused opens shows. Getting
    // kAlreadyConnected here means that the existing link is checked before the kind.
    EXPECT_EQ(COM_Open(16, nullptr, 0), 0);
    EXPECT_EQ(COM_GetLastError(), kAlreadyConnected);

    int kind = 0;
    EXPECT_EQ(COM_Is_Open(&kind), 1);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(COM_Is_Open(nullptr), 1);
    // A block that reaches the listener shows that the first link still works after the refused
    // open.
    EXPECT_EQ(COM_SendBlock("ping", 4), 1);
    char got[4];
    ASSERT_EQ(::recv(listener.peer(), got, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(got, 4), "ping");

    EXPECT_EQ(COM_Close(), 1);
    EXPECT_EQ(COM_Is_Open(nullptr), 0);
    EXPECT_EQ(COM_GetLastError(), kNotConnected);
}

TEST_F(ComInterface, FailedOpenLeavesNoLinkAndItsError) {
    LoopbackListener listener;
    // Taking the port from a real listener and then closing it gives a number on which nobody
    // listens, so the connection is refused.
    const int port = listener.port();
    listener.stopListening();
    std::string host = "127.0.0.1";
    EXPECT_EQ(COM_Open(3, host.data(), port), 0);
    EXPECT_EQ(COM_GetLastError(), kCannotConnect);
    EXPECT_EQ(COM_Is_Open(nullptr), 0);
    EXPECT_EQ(COM_GetLastError(), kNotConnected);
}

// Time-outs go in as seconds and show up in the link as milliseconds. A value under 4 returns 1
// but changes nothing: after 7 has been stored, -5 leaves 7000 for the next link, where raising it
// to the minimum would give 4000. Setting 7 also reaches the link that is already open.
TEST_F(ComInterface, TimeOutBelowFourSecondsIsIgnoredAndTheStoredOneOutlivesLinks) {
    LoopbackListener listener;
    EXPECT_EQ(COM_SetTimeOut(3), 1);
    ASSERT_EQ(openTcp(listener), 1);
    EXPECT_EQ(openLink().timeOut(), 4000);
    EXPECT_EQ(COM_SetTimeOut(7), 1);
    EXPECT_EQ(openLink().timeOut(), 7000);
    EXPECT_EQ(COM_Close(), 1);

    EXPECT_EQ(COM_SetTimeOut(-5), 1);
    ASSERT_EQ(openTcp(listener), 1);
    EXPECT_EQ(openLink().timeOut(), 7000);
}

TEST_F(ComInterface, BlocksWithoutRoomOrWithNegativeLengthAreRefused) {
    LoopbackListener listener;
    ASSERT_EQ(openTcp(listener), 1);
    // A null buffer is refused when the length is not zero; with length 0 the same pointer is
    // accepted below.
    EXPECT_EQ(COM_SendBlock(nullptr, 5), 0);
    EXPECT_EQ(COM_GetLastError(), kBadParameter);
    char buffer[4];
    EXPECT_EQ(COM_ReceiveBlock(buffer, -1), 0);
    EXPECT_EQ(COM_GetLastError(), kBadParameter);
    EXPECT_EQ(COM_ReceiveBlock(nullptr, 4), 0);
    EXPECT_EQ(COM_GetLastError(), kBadParameter);
    // Nothing asked, nothing to wait for.
    EXPECT_EQ(COM_ReceiveBlock(buffer, 0), 1);
    EXPECT_EQ(COM_SendBlock(nullptr, 0), 1);
}

TEST_F(ComInterface, LockAndUnlockOfALinkWithoutOwnLockingSucceed) {
    LoopbackListener listener;
    ASSERT_EQ(openTcp(listener), 1);
    // A TCP link has nothing to lock, so both calls just succeed, while without a link they fail
    // with kNotConnected.
    EXPECT_EQ(COM_Lock(), 1);
    EXPECT_EQ(COM_UnLock(), 1);
}

}  // namespace
}  // namespace qel::testing
