// The watch form on the RAM monitor's copy while the written program's
// loop runs in qelvarsim: values inside the window, a char text that runs
// past its end, and the status word target control gives the bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/in1.h"
#include "tests/support/target_fixture.h"
#include "written_program_fixture.h"

namespace qel::test {
namespace {

using namespace written;

constexpr std::uint32_t kWindowEnd = 0x8400;

class RamMonitorPrint : public TargetTest {
protected:
    void TearDown() override {
        if (sim_) IN1_Stop_exe();
        CEXP_Set_Disp_String(0);
        LoadDebugInfo::Clear();
        TargetTest::TearDown();
    }

    std::int32_t print(const char* text, std::string& value, std::int32_t& status) {
        Symbol_Node_tag* raw = nullptr;
        EXPECT_EQ(CEXP_Get_Symbol_Node(text, &raw), 1) << text;
        std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
        ANSWER_tag* a = CEXP_Gen_Tree_RRAM(chain.get(), 0, kFileOnly);
        if (!a) return -1;
        std::vector<char> type(1024), out(1024), detail(10240);
        status = -1;
        const std::int32_t r = CEXP_Print_Watch_DATA_QDB_RRAM(a, type.data(), out.data(),
                                                              detail.data(), RADIX_DEC, &status);
        value = out.data();
        return r;
    }
};

TEST_P(RamMonitorPrint, TextsFromTheWindowAndACharTextRunningPastIt) {
    ASSERT_TRUE(connect({}));
    writeProgram();
    for (const Bytes& b : programData()) poke(b.address, b.bytes);
    // A string that reaches the end of the window without its 0 byte, and
    // a char pointer to it.
    poke(kWindowEnd - 6, {'a', 'b', 'c', 'd', 'e', 'f'});
    poke(kGp, {std::uint8_t(kWindowEnd - 6), std::uint8_t((kWindowEnd - 6) >> 8), 0, 0});
    writeLoopProgram();
    ASSERT_EQ(IN1_Set_rram_area(kGi), 1);
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    CEXP_Get_RRAM();

    std::string value;
    std::int32_t status = 0;
    ASSERT_EQ(print("gi", value, status), 1);
    EXPECT_EQ(value, "1234");
    std::vector<std::uint8_t> byte(1), attribute(1);
    ASSERT_EQ(IN1_Get_rram(kGi, 1, byte.data(), attribute.data()), 1);
    EXPECT_EQ(status, attribute[0]);
    ASSERT_EQ(print("gcp", value, status), 1);
    EXPECT_EQ(value, "0x8070 (104 'h')");

    CEXP_Set_Disp_String(1);
    ASSERT_EQ(print("gcp", value, status), 1);
    EXPECT_EQ(value, "0x8070 \"hi\"");
    ASSERT_EQ(print("(char*)gp", value, status), 0);
    EXPECT_EQ(status, 0);
    // The plain watch form reads the target again afterwards.
    Symbol_Node_tag* raw = nullptr;
    ASSERT_EQ(CEXP_Get_Symbol_Node("gi", &raw), 1);
    std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
    ANSWER_tag* a = CEXP_Gen_Tree(chain.get(), kFileOnly);
    ASSERT_NE(a, nullptr);
    std::vector<char> type(1024), out(1024), detail(10240);
    EXPECT_EQ(CEXP_Print_Watch_DATA_QDB(a, type.data(), out.data(), detail.data(), RADIX_DEC), 1);
    EXPECT_STREQ(out.data(), "1234");
}

INSTANTIATE_TEST_SUITE_P(Simulated, RamMonitorPrint, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
