// A gcc -m32 program of two units that share a header (units.h): a pointer
// typedef, an array one unit declares without a size and the other defines,
// and a type only the second unit uses. Loaded into qelvarsim, stopped in
// either unit, and evaluated; each row's expectation is what gdb prints for
// the same program file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chain_text.h"
#include "compiled_program_fixture.h"
#include "core/api/cexp.h"
#include "core/api/err.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

// A line of each unit's function (units_main.c, units_channels.c).
constexpr std::uint32_t kMainLine = 10, kChannelsLine = 14;

class TwoUnits : public TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        ASSERT_FALSE(IsSkipped());
        program_ = unitsProgram();
        ASSERT_TRUE(program_) << "gcc -m32 could not build the units program";
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(LOAD_Init(), 1);
        ASSERT_EQ(LOAD_File(program_->c_str(), "", 4, kElfFile, kCrossTools, nullptr, 0, "",
                            "Qelvar"),
                  1);
        CEXP_Clear_UpDown_Addr();
        CEXP_Set_Disp_String(0);
    }
    void TearDown() override {
        LOAD_Inval();
        TargetTest::TearDown();
    }

    // gdb's numbers for the rows; fails the test when gdb gives none.
    std::vector<std::int64_t> gdb(const std::vector<std::string>& rows) {
        const auto values = gdbValues(*program_, rows);
        std::vector<std::int64_t> known;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(values[i]) << "gdb printed no number for " << rows[i];
            known.push_back(values[i].value_or(-1));
        }
        return known;
    }

    // Each row evaluated here gives what gdb gives for the row asked of it
    // in its place (the same text unless gdb needs another spelling).
    void expectAsGdb(const std::vector<std::string>& rows, const std::vector<std::string>& asked) {
        const std::vector<std::int64_t> expected = gdb(asked);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]);
            const auto value = evaluated(rows[i]);
            ASSERT_TRUE(value) << "refused with " << ERR_GetErrID();
            EXPECT_EQ(*value, low32(expected[i]));
        }
    }

    // The number the front for assembler-level callers gives, as the print
    // command's scope (the PC) sees it.
    static std::optional<std::uint32_t> evaluated(const std::string& text) {
        core::errorState().clear();
        std::uint32_t value = 0xDEADBEEF;
        if (CEXP_Eval(text.c_str(), &value) != 1) return std::nullopt;
        return value;
    }

    std::optional<std::filesystem::path> program_;
};

TEST_P(TwoUnits, CastsToPointerTypedefsAndArraysInArithmeticAsGdbGivesThem) {
    stopAtLine("units_main.c", kMainLine);
    const std::vector<std::string> rows = {
        "(node_ptr)&nodes[2]",       "((node_ptr)&nodes[2])->id", "((node_ptr)&nodes[2])->next",
        "(node_ptr)&nodes[2] + 1",   "(node_t *)&nodes[2]",       "(node_ptr)head",
        "((node_ptr)head)->id",      "(node_ptr)nodes",           "((node_ptr)nodes)->id",
        "(nodes + 1)->id",           "(1 + nodes)->id",           "(nodes + 3)->next",
        "(nodes + 1)->next->id",     "(channels + 3)->x",         "(channels + 4)->y",
        "nodes + 2",                 "(nodes + 2)[1].id",         "*(&nodes[0].id + 4)",
        "(node_ptr)(long)&nodes[1]", "((node_ptr)(long)&nodes[1])->id",
        "((node_ptr)nodes[0].next)->id", "((node_t *)nodes[0].next)->id",
        "(node_ptr)nodes[1].next",   "((node_ptr)head->next)->id", "((node_t *)head)->next->id",
    };
    expectAsGdb(rows, rows);
}

// The unit of the PC knows table only as "extern node_t table[];".
TEST_P(TwoUnits, AnArrayDeclaredWithoutASizeHasItsDefinitionsSize) {
    stopAtLine("units_main.c", kMainLine);
    const std::vector<std::string> rows = {"sizeof(table)", "sizeof table",      "table[1].id",
                                           "table[2].id",   "table[0].next->id", "&table[2]",
                                           "sizeof(single)", "single[0]"};
    const std::vector<std::string> asked = {
        "sizeof('units_channels.c'::table)", "sizeof('units_channels.c'::table)",
        "table[1].id", "table[2].id", "table[0].next->id", "&table[2]",
        "sizeof('units_channels.c'::single)", "single[0]"};
    expectAsGdb(rows, asked);
    Symbol_Node_tag* raw = nullptr;
    ASSERT_EQ(CEXP_Get_Symbol_Node("table", &raw), 1);
    std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    ANSWER_tag* answer = CEXP_Gen_Tree(chain.get(), pc);
    ASSERT_NE(answer, nullptr);
    std::vector<char> type(1024), value(1024), detail(16384);
    ASSERT_EQ(CEXP_Print_Watch_DATA_SCRI(answer, type.data(), value.data(), detail.data(), RADIX_DEC), 1);
    EXPECT_EQ(std::string(type.data()), "struct node [3]");
}

// Whether a name is a typedef is asked as the text is read: the scope must
// be the PC's by then, whatever the last expression's was and however it
// ended.
TEST_P(TwoUnits, TheFirstExpressionAfterThePcMovesSeesTheNewUnitsTypes) {
    const std::vector<std::int64_t> expected = gdb({"sizeof(channel_t)", "(u16)counter"});
    stopAtLine("units_main.c", kMainLine);
    ASSERT_TRUE(evaluated("counter"));
    stopAtLine("units_channels.c", kChannelsLine);
    EXPECT_EQ(evaluated("sizeof(channel_t)"), low32(expected[0])) << ERR_GetErrID();
    // In this unit u16 names nothing: the cast is no C here.
    EXPECT_FALSE(evaluated("(u16)counter"));
    stopAtLine("units_main.c", kMainLine);
    EXPECT_EQ(evaluated("(u16)counter"), low32(expected[1])) << ERR_GetErrID();
}

// A cast or an array in arithmetic needs a type the program does not hold;
// a RAM-monitor row or a C watch evaluates its text again on every refresh,
// with no end, past the number of types a load may make.
TEST_P(TwoUnits, AnExpressionNeedingAMadeTypeGivesItsValueHoweverOftenItIsEvaluated) {
    const std::vector<std::string> rows = {"(node_ptr)&nodes[2]", "nodes + 3", "(unsigned short *)&counter"};
    const std::vector<std::int64_t> expected = gdb(rows);
    stopAtLine("units_main.c", kMainLine);
    constexpr int kEvaluations = 65537;
    for (int n = 1; n <= kEvaluations; ++n) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto value = evaluated(rows[i]);
            if (value == low32(expected[i])) continue;
            FAIL() << rows[i] << " evaluated for the " << n << "th time gave "
                   << (value ? std::to_string(*value) : "error " + std::to_string(ERR_GetErrID())) << ", gdb "
                   << expected[i];
        }
    }
    // A new load's database holds none of the types the last one made.
    LOAD_Inval();
    ASSERT_EQ(LOAD_File(program_->c_str(), "", 4, kElfFile, kCrossTools, nullptr, 0, "", "Qelvar"), 1);
    stopAtLine("units_main.c", kMainLine);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(evaluated(rows[i]), low32(expected[i])) << rows[i] << " after a new load: " << ERR_GetErrID();
}

INSTANTIATE_TEST_SUITE_P(Simulated, TwoUnits, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
