// The software break window's table against qelvarsim: rows, adding by
// address and by line, and a saved file that follows its lines into a
// rebuilt program.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/srcwin/break_list_model.h"
#include "host/srcwin/break_table.h"

#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

const char* const kTableScene =
    "int counter;\n"
    "void tick(void) {\n"
    "    counter++;\n"
    "}\n"
    "int main(void) {\n"
    "    tick();\n"
    "    return counter;\n"
    "}\n";

class BreakTableTest : public ProgramTargetTest {
protected:
    // Asks the loaded program's line table on each call, so the same line gives a new address
    // after a reload. A failed lookup is reported as a test failure but does not stop the test.
    std::uint32_t lineAddress(int line) const {
        std::uint32_t address = 0;
        EXPECT_EQ(LOAD_LineToAddr("scene.c", static_cast<std::uint32_t>(line), &address), 1);
        return address;
    }
};

TEST_P(BreakTableTest, RowsFileAndReloadIntoARebuiltProgram) {
    ASSERT_TRUE(connect({}));
    if (!loadBuiltProgram({{"scene.c", kTableScene}})) FAIL() << "gcc -m32 is not usable here";
    // Starts from an empty table, so that the two rows counted below are the two added here.
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    ASSERT_EQ(addBreakAtLine("scene.c", "3"), 1);
    ASSERT_EQ(addBreakAtAddress("main"), 1);
    std::uint32_t main = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "main", &main), 1);
    // Makes the two breaks differ: the disabled one is marked "* " in its row and "D" in the file.
    ASSERT_EQ(IN1_Disable_BP(main), 1);

    BreakListModel model(IN1_Get_mcu_info(264));
    model.setRows(readBreakRows());
    ASSERT_EQ(model.rows().size(), 2u);
    std::vector<std::string> texts{model.rowText(0), model.rowText(1)};
    char line3[64];
    std::snprintf(line3, sizeof line3, "  %06X   [    3]  ", lineAddress(3));
    EXPECT_THAT(texts, ::testing::Contains(::testing::StartsWith(line3)));
    EXPECT_THAT(texts, ::testing::Contains(::testing::StartsWith("* ")));

    const auto file = std::filesystem::current_path() / "saved.brk";
    ASSERT_EQ(saveBreakFile(file), 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_THAT(text.str(), ::testing::HasSubstr(" 3 "));
    EXPECT_THAT(text.str(), ::testing::HasSubstr("D  "));

    // The same lines with code before them: every address moves.
    const std::uint32_t oldLine3 = lineAddress(3);
    const std::uint32_t oldMain = main;
    // With the table emptied, breaks found after the load can only come from the file.
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    std::string rebuilt = kTableScene;
    rebuilt.replace(0, rebuilt.find('\n'), "int counter; int pad(int x) { return x * 3 + counter; }");
    ASSERT_TRUE(loadBuiltProgram({{"scene.c", rebuilt}}));
    ASSERT_EQ(LOAD_SymToVal(0, "main", &main), 1);
    // If nothing had moved, a file restored by old address alone would pass too.
    ASSERT_NE(lineAddress(3), oldLine3);
    ASSERT_NE(main, oldMain);
    ASSERT_EQ(loadBreakFile(file), 1);
    EXPECT_EQ(readBreakRows().size(), 2u);
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Search_BP(lineAddress(3), &state), 1);
    EXPECT_EQ(state, 256);
    ASSERT_EQ(IN1_Search_BP(main, &state), 1);
    // Enabled reads 256 and disabled 257, so the disabled state came through the file.
    EXPECT_EQ(state, 257);
}

TEST_P(BreakTableTest, RefusalsKeepTheirErrors) {
    ASSERT_TRUE(connect({}));
    EXPECT_EQ(addBreakAtAddress("FFFFFFFF"), 0);
    // Read right after its call, since the next refusal leaves its own number there.
    EXPECT_EQ(ERR_GetErrID(), static_cast<std::uint32_t>(kErrorAddressOutOfRange));
    EXPECT_EQ(loadBreakFile("/nonexistent/x.brk"), 0);
    EXPECT_EQ(ERR_GetErrID(), static_cast<std::uint32_t>(kErrorCannotOpenFile));
}

INSTANTIATE_TEST_SUITE_P(Links, BreakTableTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
