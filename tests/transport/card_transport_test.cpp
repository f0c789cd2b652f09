#include "tests/support/processor_wait.h"
#include "tests/support/sim_process.h"
#include "transport/card/para_card_transport.h"
#include "transport/card/para_port_transport.h"
#include "transport/transport_error.h"
#include "transport/transport_library.h"
#include "transport_fixture.h"

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::ParaCardTransport;
using qel::transport::ParaPortTransport;

class CardLink : public TransportTest {
protected:
    bool serve(const std::string& option, const std::string& card) {
        std::string why;
        sim_.reset();
        sim_ = test::SimProcess::start("qelvarsim", {option, card}, why);
        if (!sim_ || sim_->firstLine().rfind("serving ", 0) != 0) {
            ADD_FAILURE() << why << (sim_ ? sim_->firstLine() : "");
            return false;
        }
        return true;
    }
    std::optional<test::SimProcess> sim_;
};

TEST_F(CardLink, EachKindAcceptsItsBasesOnly) {
    struct Case {
        int kind;
        int base;
        const char* served;    // the card at the base the number names
        std::int32_t result;   // 1, or the error
    };
    const Case cases[] = {
        {4, 0x12D0, "4:12D0", 1},        {4, 0x12D4, "4:12D4", kWrongKind}, {4, 0xFFFF, "4:FFD0", 1},
        {5, 0xFFF9, "5:FFF9", 1},        {5, 0x0102, "5:102", kWrongKind},  {5, 0xFFFF, "5:100", 1},
        {5, 0xFFFA, "5:FFFA", kWrongKind}, {6, 0x100, "5:100", kWrongKind},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(serve("--card-port", c.served));
        ParaPortTransport link;
        const int opened = link.Open(c.kind, nullptr, c.base);
        EXPECT_EQ(opened ? 1 : link.lastError(), c.result) << c.kind << " " << std::hex << c.base;
        ParaCardTransport driven;
        EXPECT_EQ(driven.Open(c.kind, nullptr, c.base) ? 1 : driven.lastError(), c.result == 1 ? kCannotConnect : c.result)
            << "no card driver served: " << c.kind << " " << std::hex << c.base;
    }
}

TEST_F(CardLink, NoCardReadsNothingAndCannotConnect) {
    ParaPortTransport link;
    EXPECT_EQ(link.Open(5, nullptr, 0x300), 0);
    EXPECT_EQ(link.lastError(), kCannotConnect);
    // The port is there but holds another card's base.
    ASSERT_TRUE(serve("--card-port", "5:300"));
    ParaPortTransport other;
    EXPECT_EQ(other.Open(5, nullptr, 0x100), 0);
    EXPECT_EQ(other.lastError(), kCannotConnect);
}

TEST_F(CardLink, EveryReceiveDeliversOneByteByRegistersAndThroughTheDriver) {
    for (const char* option : {"--card-port", "--card"}) {
        ASSERT_TRUE(serve(option, "5:100"));
        std::string host;
        ASSERT_EQ(COM_Open(5, host.data(), 0xFFFF), 1) << option << " " << COM_GetLastError();
        const std::string fill = "(42" "002000" "0001" "0" "0034)";
        ASSERT_EQ(COM_SendBlock(fill.data(), int(fill.size())), 1);
        char buffer[2048] = {};
        EXPECT_EQ(COM_ReceiveBlock(buffer, 2048), 0) << option;
        EXPECT_EQ(COM_GetLastError(), kShortBlock);
        int count = 0;
        EXPECT_EQ(COM_Return_data_size(&count), 1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(std::string(buffer), "(") << "exactly one byte";
        int pending = 0;
        EXPECT_EQ(COM_ReceivePolling(&pending), 1);
        EXPECT_EQ(pending, 1);
        EXPECT_EQ(COM_ReceiveBlock(buffer, 1), 1);
        EXPECT_EQ(COM_ReceiveBlock(buffer + 1, 1), 1);
        EXPECT_EQ(std::string(buffer, 2), "0)");
        // Another process finds the card in use.
        const bool driver = std::string(option) == "--card";
        EXPECT_EQ(ChildProcess([driver] {
                      std::unique_ptr<transport::Transport> second;
                      if (driver)
                          second = std::make_unique<ParaCardTransport>();
                      else
                          second = std::make_unique<ParaPortTransport>();
                      return second->Open(5, nullptr, 0xFFFF) == 0 && second->lastError() == kTargetInUse ? 0 : 1;
                  }).wait(),
                  0)
            << option;
        EXPECT_EQ(COM_Close(), 1);
    }
}

// A target with nothing to hand over, on a card that answers every status
// read: the receive fails after one time-out of polling, whether each poll
// is a port access or a request to the card's driver. Those polls are round
// trips to the card's server, each a hundred times a bus access's length,
// and the fixed count of them a card on the bus passes in a moment alone
// lasts many such time-outs here.
TEST_F(CardLink, AReceiveFromATargetWithNothingToHandOverWaitsOneTimeOut) {
    constexpr auto kSecond = 50ms;
    transport::transportLibrary().setSecondLength(kSecond);
    const struct SecondsBack {
        ~SecondsBack() { transport::transportLibrary().setSecondLength(1s); }
    } secondsBack;
    for (const char* option : {"--card-port", "--card"}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(serve(option, "5:100"));
        std::string host;
        ASSERT_EQ(COM_Open(5, host.data(), 0xFFFF), 1) << COM_GetLastError();
        ASSERT_EQ(COM_SetTimeOut(1), 1);
        char byte = 0;
        const auto start = std::chrono::steady_clock::now();
        const test::ProcessorWait waited;
        EXPECT_EQ(COM_ReceiveBlock(&byte, 1), 0) << "a byte came from a target that was sent nothing";
        const auto running = waited.running();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(COM_GetLastError(), kCannotReceive);
        EXPECT_GE(took, kSecond) << "the receive gave up before its time-out";
        EXPECT_LT(running, 10 * kSecond) << "the receive waited far past its time-out";
        EXPECT_EQ(COM_Close(), 1);
    }
}

}  // namespace
}  // namespace qel::testing
