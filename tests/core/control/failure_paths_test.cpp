// What each export answers when it cannot do its work: no connection, a
// running target, a bad address or count, a refused monitor reply.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

#include <functional>

namespace qel::test {
namespace {

using core::errorState;

// Runs tables of calls that have to fail, and checks the error number each leaves. An entry pairs
// a label with a call and its expected error, and expectFailure clears the shared error state,
// makes the call and compares. There is one table for each state: connected with bad arguments,
// connected and running, and not connected. A test must bring the target into that state before it
// walks the table, since the entries do not set it up themselves. The other tests cover replies
// the monitor refuses and answers that need no target.
struct FailureCase {
    const char* name;
    std::function<int()> call;
    std::uint32_t error;  // 0: any error other than 0
};

// At namespace scope so that the lambdas in the tables can use them without a capture. The buffer
// is far smaller than some counts asked for, such as 65536, so those calls must be refused before
// they store anything.
std::uint8_t buffer[8];
std::uint32_t values[4];
std::uint32_t pcOut;

// Cases that fail the same way on any connected target.
const std::vector<FailureCase>& badArguments() {
    // Many entries sit just past a limit. Two bytes from FFFFFF would end at 1000000, one above
    // the top address, and moving 1000 to 2000 onto FFFFF0 would end at 1000FF0. The breakpoint
    // entries count on an empty table, so no entry before them may set one.
    static const std::vector<FailureCase> cases{
        {"Get_Mem beyond the top", [] { return IN1_Get_Mem(0xFFFFFF, 2, buffer); }, 6601},
        {"Get_Mem of nothing", [] { return IN1_Get_Mem(0x1000, 0, buffer); }, 6601},
        {"Get_MemNC of 64 KB", [] { return IN1_Get_MemNC(0x1000, 65536, buffer); }, 6601},
        {"Get_Mem2NC of an odd count", [] { return IN1_Get_Mem2NC(0x1000, 3, buffer); }, 6614},
        {"Get_Mem_Endian of size 5", [] { return IN1_Get_Mem_Endian(0x1000, 1, 5, values); }, 6605},
        {"Put_Mem above the space", [] { return IN1_Put_Mem(0x1000000, 1, buffer); }, 6601},
        {"Put_Mem_Endian4 of size 5", [] { return IN1_Put_Mem_Endian4(0x1000, 1, 5, values); }, 6605},
        {"Fill with size 3", [] { return IN1_Fill(0x1000, 0x1010, 1, 3); }, 6605},
        {"Fill a byte above 255", [] { return IN1_Fill(0x1000, 0x1010, 256, 1); }, 6605},
        {"Fill start above end", [] { return IN1_Fill(0x1010, 0x1000, 1, 1); }, 6610},
        {"Move start above end", [] { return IN1_Move(0x1010, 0x1000, 0x2000); }, 6610},
        {"Move past the top", [] { return IN1_Move(0x1000, 0x2000, 0xFFFFF0); }, 6601},
        {"Move2 past the top", [] { return IN1_Move2(0x1000, 0x2000, 0xFFFFF0); }, 6601},
        {"Check_Map start above end", [] { return IN1_Check_Map(2, 1, values, nullptr); }, 6610},
        {"Get_Map other mode", [] { return IN1_Get_Map(values, values, nullptr, 0); }, 6600},
        {"Put_PC above the top", [] { return IN1_Put_PC(0x1000000); }, 6608},
        {"Put_reg out of range", [] { return IN1_Put_reg(0, 0x10000); }, 6608},
        {"Put_reg unknown number", [] { return IN1_Put_reg(36, 0); }, 6608},
        {"Str_to_reg_no without bank", [] { std::int32_t n; return IN1_Str_to_reg_no("R0", &n); }, 6616},
        {"Step 65536", [] { return IN1_Step_exe(&pcOut, 65536); }, 6613},
        {"Over 65536", [] { return IN1_Over_exe(&pcOut, 65536); }, 6613},
        {"Go above the top", [] { return IN1_Go_exe(0x1000000); }, 6601},
        {"Go_program_break to above the top", [] { return IN1_Go_program_break(0x1000, 0x1000000); }, 6601},
        {"Set_BP above the top", [] { return IN1_Set_BP(0x1000000); }, 6601},
        {"Reset_BP where none is", [] { return IN1_Reset_BP(0x1234); }, 6604},
        {"Disable_BP where none is", [] { return IN1_Disable_BP(0x1234); }, 6604},
        {"Get_BP of an empty table", [] { std::int32_t s; return IN1_Get_BP(&pcOut, &s, 258); }, 6604},
        {"Set_rram_area past the top", [] { return IN1_Set_rram_area(0xFFFFF0); }, 6601},
        {"Get_rram outside the area", [] { return IN1_Get_rram(0x100000, 4, buffer, buffer); }, 6601},
        {"Get_cv_data start above end", [] { return IN1_Get_cv_data(9, 1, values, values, buffer); }, 6610},
        {"IN2_Set_HB not supported", [] { return IN2_Set_HB(); }, 16252},
        {"IN2_Get_ev_code not supported", [] { return IN2_Get_ev_code(); }, 16252},
        {"IN2_Get_rtt_data without trace", [] { return IN2_Get_rtt_data(); }, 16222},
        {"Move4", [] { return IN1_Move4(0, 1, 2); }, ~0u},
    };
    return cases;
}

// Cases refused while the target runs.
const std::vector<FailureCase>& whileRunning() {
    // The arguments here are in range, so that running is the only ground for refusal. The two
    // running checks also return 0, but with 16213 instead of 6609.
    static const std::vector<FailureCase> cases{
        {"Move", [] { return IN1_Move(0x3000, 0x3010, 0x4000); }, 6609},
        {"Move2", [] { return IN1_Move2(0x3000, 0x3010, 0x4000); }, 6609},
        {"Put_reg", [] { return IN1_Put_reg(0, 1); }, 6609},
        {"Put_PC", [] { return IN1_Put_PC(0x1000); }, 6609},
        {"Reset", [] { return IN1_Reset(); }, 6609},
        {"Check_running", [] { return IN1_Check_running(); }, 16213},
        {"IN2_check_running", [] { return IN2_check_running(); }, 16213},
    };
    return cases;
}

// Cases without any link.
const std::vector<FailureCase>& notConnected() {
    // The opening calls come first and must leave no link behind, or the commands after them would
    // not meet the unconnected state. An expected 0 accepts whichever link error the machine
    // gives.
    static const std::vector<FailureCase> cases{
        {"Init of port kind 283", [] { return IN1_Init(283, nullptr, nullptr); }, 16005},
        {"COM_Open of port kind 300", [] { return IN1_COM_Open(300, nullptr, 0); }, 16005},
        {"Init of a parallel port", [] { return IN1_Init(288, nullptr, nullptr); }, 0},
        {"Init of USB", [] { return IN1_Init(299, nullptr, nullptr); }, 0},
        {"Init of LAN without a listener", [] { char h[] = "127.0.0.1", p[] = "1"; return IN1_Init(282, h, p); }, 0},
        {"Get_MemNC", [] { return IN1_Get_MemNC(0x1000, 4, buffer); }, 0},
        {"Put_Mem", [] { return IN1_Put_Mem(0x1000, 1, buffer); }, 0},
        {"Set_BP", [] { return IN1_Set_BP(0x1000); }, 0},
        {"All_Reset_BP", [] { return IN1_All_Reset_BP(); }, 0},
        {"Reset", [] { return IN1_Reset(); }, 0},
        {"Step", [] { return IN1_Step_exe(&pcOut, 1); }, 0},
        {"Go", [] { return IN1_Go_exe(0x1000); }, 0},
        {"Stop", [] { return IN1_Stop_exe(); }, 0},
        {"init_inter", [] { return IN1_init_inter(); }, 0},
    };
    return cases;
}

// Uses only EXPECT checks, so a wrong entry is reported by its label and the rest of the table
// still runs.
void expectFailure(const FailureCase& c) {
    // The error state outlasts a call; without this, a number left by the previous entry could
    // pass for this one's.
    errorState().clear();
    EXPECT_EQ(c.call(), 0) << c.name;
    if (c.error == ~0u) return;  // fails without an error number
    if (c.error == 0) {
        EXPECT_NE(errorState().error(), 0u) << c.name;
    } else {
        EXPECT_EQ(errorState().error(), c.error) << c.name;
    }
}

// A suite of its own, because an instantiation covers a whole suite: these tests run over TCP
// alone, while TargetTest also runs over shared memory.
class FailureTest : public TargetTest {};

TEST_P(FailureTest, BadArgumentsAreRefusedWithTheirError) {
    ASSERT_TRUE(connect({}));
    // Puts the area at 0, so that the Get_rram entry at 100000 hex lies outside it.
    IN1_Set_rram_area(0);
    for (const auto& c : badArguments()) expectFailure(c);
}

TEST_P(FailureTest, ARunningTargetRefusesWhatNeedsItStopped) {
    ASSERT_TRUE(connect({}));
    // The program must be in memory before the go at 1000 hex and keep looping until the table is
    // done; on a stopped target the entries would not be refused.
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    for (const auto& c : whileRunning()) {
        // Marks the end of the events so far, so that only those raised by this entry are
        // searched.
        const auto before = eventCount();
        expectFailure(c);
        if (std::string(c.name) == "Put_reg") {
            EXPECT_FALSE(hasEvent(1007, before)) << "no register was written";
        }
    }
    ASSERT_EQ(IN1_Stop_exe(), 1);
}

TEST_P(FailureTest, ARefusedReplyFailsTheExportAndKeepsTheTable) {
    // Only 0 to FFFF is mapped. The addresses used below are within the address space, so the
    // refusal comes from the monitor and not from the range check.
    ASSERT_TRUE(connect({"--ram", "0-FFFF"}));
    const std::uint8_t byte = 1;
    errorState().clear();
    EXPECT_EQ(IN1_Put_Mem(0x20000, 1, &byte), 0);  // the monitor refuses unmapped memory
    EXPECT_NE(errorState().error(), 0u);
    errorState().clear();
    EXPECT_EQ(IN1_Move(0x1000, 0x1010, 0x20000), 0);
    EXPECT_NE(errorState().error(), 0u);
    errorState().clear();
    // Crosses the end of the mapped memory: FFF0 to FFFF is there, 10000 to 10010 is not.
    EXPECT_EQ(IN1_Fill(0xFFF0, 0x10010, 0, 1), 0);
    EXPECT_NE(errorState().error(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Links, FailureTest, ::testing::Values(Link::Tcp), linkName);

TEST(NotConnectedTest, EveryTargetCommandFailsWithTheLinkError) {
    std::string why;
    if (!bindTransport(why)) GTEST_SKIP() << why;
    // The connection is shared by the whole process, so a link left by an earlier test is closed
    // first.
    IN1_Dis_Connect();
    for (const auto& c : notConnected()) expectFailure(c);
    // Starts as non-null, so that null afterwards shows the call wrote it.
    const char* text = "x";
    EXPECT_EQ(IN1_GetCommType(&text), 0);
    EXPECT_EQ(text, nullptr);
}

TEST(FixedAnswerTest, CoverageAndServiceTablesAnswerWithoutTheTarget) {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint8_t bits[4] = {9, 9, 9, 9};
    // The range widens to whole blocks of eight addresses: 1003 goes down to 1000 and 1011 up to
    // 1017. Those 24 addresses take three bytes of bits, so the fourth keeps its 9.
    ASSERT_EQ(IN1_Get_cv_data(0x1003, 0x1011, &start, &end, bits), 1);
    EXPECT_EQ(start, 0x1000u);
    EXPECT_EQ(end, 0x1017u);
    EXPECT_EQ(std::vector<std::uint8_t>(bits, bits + 4), (std::vector<std::uint8_t>{0, 0, 0, 9}));
    EXPECT_EQ(IN1_Get_mcu_info(263), 0xFFFFFF);
    EXPECT_EQ(IN1_Get_mcu_info(265), 274);
    EXPECT_EQ(IN1_Get_mcu_info(300), 0);
    EXPECT_EQ(IN1_Get_service_info(302), -16);
    EXPECT_EQ(IN1_Get_service_info(1030), 1);
    EXPECT_EQ(IN1_Get_service_info(1029), 0);
    EXPECT_EQ(IN1_Get_regtbl_num(), 4);
    EXPECT_STREQ(IN1_Get_regtbl_menu(1), "&SB");
    char suffix[132];
    // The result counts the terminating null: five characters of "*.mot" give 6, and "*" gives 2.
    EXPECT_EQ(IN1_Get_Suffix(suffix, 294), 6);
    EXPECT_STREQ(suffix, "*.mot");
    EXPECT_EQ(IN1_Get_Suffix(suffix, 1), 2);
    EXPECT_STREQ(suffix, "*");
    // Out of range values are clamped, 100 to 64 and -1 to 0, and the value in force is returned.
    EXPECT_EQ(IN1_Set_BP_MaxCount(100), 64);
    EXPECT_EQ(IN1_Set_BP_MaxCount(-1), 0);
    // The call before left the limit at 0, which would carry over to later tests in this process.
    IN1_Set_BP_MaxCount(64);
}

}  // namespace
}  // namespace qel::test
