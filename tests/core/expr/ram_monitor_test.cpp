// Evaluations over the RAM monitor's window while a Dulo loop runs in
// qelvarsim: the whole window fetched at a refresh over TCP, bytes fetched
// on demand over the pseudo-terminal. Inside the window the record comes
// back; outside it, or for a register, nothing does.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/in1.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"
#include "written_program_fixture.h"

namespace qel::test {
namespace {

using namespace written;


class RamMonitorEvaluation : public TargetTest {
protected:
    void TearDown() override {
        if (sim_) IN1_Stop_exe();
        LoadDebugInfo::Clear();
        TargetTest::TearDown();
    }

    void connectOverPty() {
        // Without the monitor's sixteen wake-up bytes (55 ms each).
        std::ofstream(iniFile_) << "[OTHER]\nMonitorDebug=1\n[PARLEX]\nPort=0\n";
        std::string why;
        sim_ = SimProcess::start("qelvarsim", {"--pty"}, why);
        ASSERT_TRUE(sim_) << why;
        std::string path = sim_->firstLine();
        char speed[] = "4";
        ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 0), 1);
        ASSERT_EQ(IN1_Init(284, path.data(), speed), 1) << core::errorState().error();
        ASSERT_EQ(IN1_init_inter(), 1) << core::errorState().error();
    }

    // The program's data in the window at 0x8000, the loop running.
    void runWithWindow() {
        writeProgram();
        for (const Bytes& b : programData()) poke(b.address, b.bytes);
        writeLoopProgram();
        ASSERT_EQ(IN1_Set_rram_area(kGi), 1);
        ASSERT_EQ(IN1_Go_exe(0x1000), 1);
        CEXP_Get_RRAM();
    }

    const ANSWER_tag* evaluate(const char* text, std::uint32_t scope = kFileOnly) {
        Symbol_Node_tag* raw = nullptr;
        EXPECT_EQ(CEXP_Get_Symbol_Node(text, &raw), 1) << text;
        Chain chain(raw);
        return CEXP_Gen_Tree_RRAM(chain.get(), 0, scope);
    }

    void checkWindow() {
        const struct {
            const char* text;
            std::uint32_t value;
        } inside[] = {{"gi", 1234}, {"gs.l", 100000}, {"garr[2][3]", 110}, {"*gp", 1234},
                      {"*(int*)0x83FE", 0}};
        for (const auto& row : inside) {
            const ANSWER_tag* a = evaluate(row.text);
            ASSERT_NE(a, nullptr) << row.text;
            EXPECT_EQ(a->value, row.value) << row.text;
        }
        core::errorState().clear();
        EXPECT_EQ(evaluate("*(int*)0x83FF"), nullptr) << "ends past the window";
        EXPECT_EQ(evaluate("*(int*)0x9000"), nullptr);
        EXPECT_EQ(evaluate("rv", kMain + 0x10), nullptr) << "a register";
        EXPECT_EQ(core::errorState().error(), 0u) << "being unavailable is no error";
        // The mode is off again: a plain evaluation reads the target.
        Symbol_Node_tag* raw = nullptr;
        ASSERT_EQ(CEXP_Get_Symbol_Node("gi", &raw), 1);
        Chain chain(raw);
        EXPECT_NE(CEXP_Gen_Tree(chain.get(), kFileOnly), nullptr);
    }
};

TEST_P(RamMonitorEvaluation, TheWholeWindowOverTcp) {
    ASSERT_TRUE(connect({}));
    runWithWindow();
    checkWindow();
}

TEST_P(RamMonitorEvaluation, BytesOnDemandOverThePty) {
    connectOverPty();
    runWithWindow();
    checkWindow();
}

TEST_P(RamMonitorEvaluation, AWindowLargerThanTheDefaultIsCopiedWhole) {
    std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\n[INIT]\nRRAM_SIZE=2048\n";
    ASSERT_TRUE(connect({}));
    std::uint32_t size = 0;
    ASSERT_EQ(IN1_Get_rram_size(&size), 1);
    // Target control takes the size once per process.
    if (size != 2048) GTEST_SKIP() << "the window size was fixed earlier in this process";
    poke(0x8000 + 1500, {0x34, 0x12});
    runWithWindow();
    const ANSWER_tag* a = evaluate("*(int*)0x85DC");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 0x1234u);
    EXPECT_EQ(evaluate("*(int*)0x87FF"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Simulated, RamMonitorEvaluation, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
