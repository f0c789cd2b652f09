// Assembler-level expressions over a program built by gcc, loaded into
// qelvarsim: names from the load, source lines, target memory, registers,
// and the settings' choice between this evaluator and the C one.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiled_program_fixture.h"
#include "core/api/cexp.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

class AsmExpressionOnTarget : public TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(LOAD_Init(), 1);
        EXP_Init();
        EXP_Change_RADIX(16);
        CEXP_Clear_UpDown_Addr();
    }
    void TearDown() override {
        LOAD_Inval();
        TargetTest::TearDown();
    }
    bool loadShapes() {
        program_ = shapesProgram();
        if (!program_) return false;
        EXPECT_EQ(LOAD_File(program_->c_str(), "", 4, kElfFile, kCrossTools, nullptr, 0, "",
                            "Qelvar"),
                  1);
        return true;
    }
    void setExpress(int mode) {
        ASSERT_EQ(WritePrivateProfileInt("OTHER", "EXPRESS", mode, iniFile_.c_str()), 1);
    }
    static std::uint32_t asmValue(const std::string& text, int symbolFirst = 0) {
        core::errorState().clear();
        std::uint32_t value = 0;
        EXPECT_EQ(EXP_ASM_Eval(text.c_str(), 16, symbolFirst, &value), 1)
            << text << ": " << ERR_GetErrID();
        return value;
    }

    std::optional<std::filesystem::path> program_;
};

TEST_P(AsmExpressionOnTarget, MemoryReadsOneTwoOrFourBytesLeastSignificantFirst) {
    poke(0x400, {0x11, 0x22, 0x33, 0x44});
    EXPECT_EQ(asmValue("[400].B"), 0x11u);
    EXPECT_EQ(asmValue("[400].b"), 0x11u);
    EXPECT_EQ(asmValue("[400]"), 0x2211u);
    EXPECT_EQ(asmValue("[400].W"), 0x2211u);
    EXPECT_EQ(asmValue("[400].L"), 0x44332211u);
    EXPECT_EQ(asmValue("[3FF+1].l+1"), 0x44332212u);
    EXPECT_EQ(asmValue("[[400].B+3F2].B"), 0x44u);  // 11 + 3F2 = 403
    std::uint32_t value = 0;
    EXPECT_EQ(EXP_ASM_Eval("[400].Q", 16, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26205u);
    // After an error nothing is read: the division's error stays.
    EXPECT_EQ(EXP_ASM_Eval("1/0+[400].L", 16, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26211u);
    EXPECT_EQ(value, 0x7FFFu);
    // A read target control refuses is the read's own error.
    EXPECT_EQ(EXP_ASM_Eval("[FFFFFFFF].L", 16, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 6601u);
}

TEST_P(AsmExpressionOnTarget, RegistersByNameInAnyCase) {
    ASSERT_EQ(IN1_Put_PC(0x1234), 1);
    ASSERT_EQ(IN1_Put_reg(4, 0x55), 1);
    EXPECT_EQ(asmValue("%PC"), 0x1234u);
    EXPECT_EQ(asmValue("%pc+2"), 0x1236u);
    EXPECT_EQ(asmValue("%0a0"), 0x55u);
    EXPECT_EQ(asmValue("[%PC-1234+400].B"), std::uint32_t(peek(0x400, 1)[0]));
    EXPECT_EQ(EXP_Eassign("%PC = 1", 16, 0), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
    EXPECT_EQ(asmValue("%PC"), 0x1234u);
}

TEST_P(AsmExpressionOnTarget, NamesAndLinesOfTheLoadedProgram) {
    if (!loadShapes()) FAIL() << "gcc -m32 is not usable here";
    const auto gdb = gdbValues(*program_, {"&gi", "&go.arr[1]", "&shapes_main"});
    if (!gdb[0]) FAIL() << "gdb is not usable here";
    EXPECT_EQ(asmValue("gi"), std::uint32_t(*gdb[0]));
    EXPECT_EQ(asmValue("go+@16"), std::uint32_t(*gdb[1]));
    EXPECT_EQ(asmValue("shapes_main"), std::uint32_t(*gdb[2]));

    // A symbol and a label of one name: the flag chooses which one answers.
    ASSERT_EQ(LOAD_StorSym(1, "twin", 0x1111), 1) << ERR_GetErrID();
    ASSERT_EQ(LOAD_StorSym(0, "twin", 0x2222), 1) << ERR_GetErrID();
    EXPECT_EQ(asmValue("twin", 1), 0x1111u);
    EXPECT_EQ(asmValue("twin", 0), 0x2222u);

    std::uint32_t line53 = 0, line47 = 0;
    ASSERT_EQ(LOAD_LineToAddr("shapes.c", 53, &line53), 1);
    ASSERT_EQ(LOAD_LineToAddr("shapes.c", 47, &line47), 1);
    EXPECT_EQ(asmValue("#53!\"shapes.c\""), line53);
    EXPECT_EQ(asmValue("#53.\"shapes.c\"-#47!\"shapes.c\""), line53 - line47);
    ASSERT_EQ(LOAD_SetNowSrc("shapes.c"), 1);
    EXPECT_EQ(asmValue("#53"), line53);  // the digits are decimal in radix 16
    std::uint32_t value = 0;
    EXPECT_EQ(EXP_ASM_Eval("#1!\"shapes.c\"", 16, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 1564u);
    EXPECT_EQ(EXP_ASM_Eval("#53!\"nosuch.c\"", 16, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 1564u);
}

TEST_P(AsmExpressionOnTarget, TheSettingChoosesTheEvaluator) {
    if (!loadShapes()) FAIL() << "gcc -m32 is not usable here";
    std::uint32_t gi = 0;
    ASSERT_EQ(LOAD_SymToVal(1, "gi", &gi), 1);
    const struct {
        int express;
        const char* text;
        int ok;
        std::uint32_t value;
        std::uint32_t error;
    } rows[] = {
        // "gi" is an assembler symbol (its address) and a C variable (1234).
        {0, "gi", 1, gi, 0},
        {1, "gi", 1, 1234, 0},
        {2, "gi", 1, gi, 0},
        {3, "gi", 1, 1234, 0},
        // Only C reads a member.
        {0, "go.a", 0, 0, 26207},
        {1, "go.a", 1, 7, 0},
        {2, "go.a", 1, 7, 0},
        {3, "go.a", 1, 7, 0},
        // Only the assembler reads "@" numbers.
        {1, "@10", 0, 0, 0},
        {3, "@10", 1, 10, 0},
        // Other errors do not fall back.
        {2, "gi/0", 0, 0x7FFF, 26211},
        {2, "'AB'", 0, 0, 26206},
        {7, "go.a", 1, 7, 0},  // any other value acts as the default
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " EXPRESS " + std::to_string(r.express));
        setExpress(r.express);
        core::errorState().clear();
        std::uint32_t value = 0;
        EXPECT_EQ(EXP_Eval(r.text, 16, 0, &value), r.ok);
        if (r.ok) {
            EXPECT_EQ(value, r.value);
        }
        if (r.error) {
            EXPECT_EQ(ERR_GetErrID(), r.error);
        }
    }
    // A caller's own choice of evaluator leaves the setting as it was and
    // is not swayed by it.
    setExpress(0);
    const auto iniBefore = [this] {
        std::ifstream in(iniFile_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const struct {
        int express;
        const char* text;
        int ok;
        std::uint32_t value;
    } explicitRows[] = {
        {3, "gi", 1, 1234}, {1, "gi", 1, 1234}, {0, "gi", 1, gi}, {3, "@10", 1, 10},
        {1, "@10", 0, 0},   {3, "&(gi)", 1, gi}, {9, "gi", 1, gi},  // out of range: the setting's 0
    };
    for (const auto& r : explicitRows) {
        SCOPED_TRACE(std::string(r.text) + " explicit " + std::to_string(r.express));
        std::uint32_t value = 0;
        EXPECT_EQ(EXP_Eval_Express(r.text, 16, 0, r.express, &value), r.ok);
        if (r.ok) {
            EXPECT_EQ(value, r.value);
        }
    }
    std::ifstream after(iniFile_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), iniBefore);
    // A local of the selected frame is no assembler symbol (26209): the
    // default falls back to C, which reads it at its frame.
    std::uint32_t line53 = 0;
    ASSERT_EQ(LOAD_LineToAddr("shapes.c", 53, &line53), 1);
    CEXP_Set_UpDown_Addr(line53, 0x7000);
    std::uint32_t local = 0;
    ASSERT_EQ(CEXP_Eval("&local", &local), 1);
    poke(local, {0x2A, 0, 0, 0});
    for (const auto& [express, ok] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{3, 1}}) {
        SCOPED_TRACE(express);
        setExpress(express);
        std::uint32_t value = 0;
        EXPECT_EQ(EXP_Eval("local", 16, 0, &value), ok);
        if (ok) {
            EXPECT_EQ(value, 0x2Au);
        } else {
            EXPECT_EQ(ERR_GetErrID(), 26209u);
            EXPECT_STREQ(ERR_GetErrstr(0), "local");
        }
    }
    CEXP_Clear_UpDown_Addr();
    // A macro variable takes its right side from the chosen evaluator.
    setExpress(2);
    ASSERT_EQ(EXP_Eassign("%a = go.a * 2", 10, 0), 1);
    std::uint32_t value = 0;
    ASSERT_EQ(EXP_ASM_Eval("%a", 10, 0, &value), 1);
    EXPECT_EQ(value, 14u);
}

INSTANTIATE_TEST_SUITE_P(Links, AsmExpressionOnTarget, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
