// The texts of a gcc -m32 program's data in qelvarsim, read back as numbers
// and compared with what gdb prints for the same program file: hexadecimal
// with print/x, binary with print/t, decimal with print, and every member
// line of a structure with gdb's print of the whole structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chain_text.h"
#include "compiled_program_fixture.h"
#include "core/api/cexp.h"
#include "core/api/err.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "gdb_print_fixture.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

// Reads the evaluator's printed texts back as numbers and holds them against gdb's output for the
// same program. The fixture loads the program and looks up a scope address; its print method then
// parses, evaluates and formats one expression, in watch or script form, into the three texts kept
// here. Radix 0 stands for hexadecimal, 1 for binary and 2 for decimal throughout. leadingNumber
// takes the number at the start of either side's text, and bits trims both to the object's width,
// because the two sides pad negative values differently.
struct WatchTexts {
    std::string type, value, detail;
};

// The number a text starts with: "0x.." hexadecimal, "..B" binary, else
// decimal; a text in parentheses after a pointer value is skipped.
std::optional<std::int64_t> leadingNumber(const std::string& text, int radix) {
    // Empty text gives nothing rather than 0, so a missing value cannot pass for a real zero.
    if (text.empty()) return std::nullopt;
    try {
        // A 0x prefix wins over the radix asked for, because a pointer is shown in hexadecimal
        // even in the decimal view. stoll stops at the first character that does not fit, so "65
        // 'A'" gives 65 and "101B" in binary gives 5.
        if (radix == 0 || text.rfind("0x", 0) == 0) return std::stoll(text, nullptr, 16);
        if (radix == 1) return std::stoll(text, nullptr, 2);
        return std::stoll(text, nullptr, 10);
    } catch (const std::exception&) {
        // stoll throws when there are no digits and also when the number exceeds a signed 64-bit
        // value; both end here as nothing.
        return std::nullopt;
    }
}

// gdb prints hexadecimal and binary of negative values at the type's
// width, a bit field's at its declared type's; the texts show the field's
// own bits.
std::int64_t bits(std::int64_t v, std::size_t width) {
    // For -1 in a 3-bit field, gdb's 0xFFFFFFFF and the field's own 0x7 both become 7. Width 64 is
    // returned as it is, since shifting by 64 is undefined.
    return width >= 64 ? v : v & ((std::int64_t{1} << width) - 1);
}

class CompiledWatch : public TargetTest {
protected:
    // The compiler is checked before connecting, and later code dereferences program_ relying on
    // that check. The string display setting is fixed at 0, so the texts compared do not depend on
    // an earlier setting.
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        program_ = shapesProgram();
        if (!program_) FAIL() << "gcc -m32 is not usable here";
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(LOAD_Init(), 1);
        ASSERT_EQ(LOAD_File(program_->c_str(), "", 4, kElfFile, kCrossTools, nullptr, 0, "",
                            "Qelvar"),
                  1);
        // The line is merely looked up; the target is not stopped there and no frame is prepared.
        // That is enough because the expressions in these tests name static data.
        ASSERT_EQ(LOAD_LineToAddr("shapes.c", 53, &scope_), 1);
        CEXP_Clear_UpDown_Addr();
        CEXP_Set_Disp_String(0);
    }
    void TearDown() override {
        LOAD_Inval();
        TargetTest::TearDown();
    }

    // Takes one expression from text to its three printed strings. The same record layout feeds
    // both output forms, and script picks between them.
    WatchTexts print(const std::string& text, int radix, bool script) {
        core::errorState().clear();
        Symbol_Node_tag* raw = nullptr;
        EXPECT_EQ(CEXP_Get_Symbol_Node(text.c_str(), &raw), 1) << text;
        // Owns the parsed tree until the function returns, so it is still there while the record
        // is being formatted.
        std::unique_ptr<Symbol_Node_tag, ChainDeleter> chain(raw);
        ANSWER_tag* a = CEXP_Gen_Tree(chain.get(), scope_);
        // The EXPECT form is required here: gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_NE(a, nullptr) << text << ": " << ERR_GetErrID();
        // The print calls are given no lengths, so the buffers must be big enough for the longest
        // text. The detail holds a line per member and gets the most room. Vectors start
        // zero-filled, so a text left unwritten reads as empty.
        std::vector<char> type(1024), value(1024), detail(16384);
        const auto r = script ? CEXP_Print_Watch_DATA_SCRI(a, type.data(), value.data(),
                                                           detail.data(), Radix(radix))
                              : CEXP_Print_Watch_DATA_QDB(a, type.data(), value.data(),
                                                          detail.data(), Radix(radix));
        EXPECT_EQ(r, 1) << text;
        return {type.data(), value.data(), detail.data()};
    }

    std::optional<std::filesystem::path> program_;
    std::uint32_t scope_ = 0;
};

TEST_P(CompiledWatch, NumbersInAllThreeRadixesAsGdbPrintsThem) {
    const struct {
        const char* text;
        std::size_t width;  // bits
    } rows[] = {
        {"gi", 32},         {"gc", 8},           {"gs", 16},        {"gl", 32},
        {"guc", 8},         {"gzero", 32},       {"go.a", 32},      {"go.in.s", 16},
        {"go.in.c", 8},     {"go.l", 32},        {"go.arr[2]", 32}, {"grid[1][2]", 32},
        {"*gp", 32},        {"gp[1]", 32},       {"gu.i", 32},      {"gu.c[1]", 8},
        {"gstr[1]", 8},     {"*gcp", 8},         {"gll", 64},       {"gcol", 32},
        {"gb.a", 3},        {"gb.b", 5},         {"gb.c", 7},       {"same", 32},
        {"-gi", 32},        {"gi*3", 32},        {"gp", 32},        {"gcp", 32},
        {"&go", 32},        {"&grid[1][1]", 32}, {"gop", 32},
    };
    // Built in row order, so one index serves the expressions, the widths and gdb's three answer
    // lists.
    std::vector<std::string> expressions;
    for (const auto& r : rows) expressions.push_back(r.text);
    const auto hex = gdbPrinted(*program_, expressions, "x");
    const auto bin = gdbPrinted(*program_, expressions, "t");
    const auto dec = gdbPrinted(*program_, expressions, "");
    if (!dec[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        SCOPED_TRACE(expressions[i]);
        ASSERT_TRUE(hex[i] && bin[i] && dec[i]) << "gdb cannot print it";
        for (bool script : {false, true}) {
            SCOPED_TRACE(script ? "script form" : "watch form");
            const auto h = leadingNumber(print(expressions[i], 0, script).value, 0);
            const auto b = leadingNumber(print(expressions[i], 1, script).value, 1);
            // Checked before the dereferences below; an unreadable text ends the test with a
            // message instead.
            ASSERT_TRUE(h && b);
            EXPECT_EQ(bits(*h, rows[i].width), bits(*leadingNumber(*hex[i], 0), rows[i].width));
            // A pointer's binary text is its value in hexadecimal.
            const bool pointer = expressions[i] == "gp" || expressions[i] == "gcp" ||
                                 expressions[i] == "gop" || expressions[i][0] == '&';
            // Pointers are recognised by name or by a leading '&', so a new pointer row must be
            // added to that condition. Their hexadecimal text has already been compared above.
            if (!pointer) {
                EXPECT_EQ(bits(*b, rows[i].width), bits(*leadingNumber(*bin[i], 1), rows[i].width));
            }
        }
        // gdb's decimal: "1234", "65 'A'", "BLUE", "(int *) 0x13048 <grid+12>".
        const std::string watched = print(expressions[i], 2, false).value;
        const std::string& printed = *dec[i];
        // gdb shows a pointer either with its cast in front or as a bare address. Cutting at the
        // first "0x" removes the cast, so "(int *) 0x13048 <grid+12>" is read as 0x13048.
        if (printed.front() == '(' || printed.rfind("0x", 0) == 0) {
            EXPECT_EQ(leadingNumber(watched, 0),
                      leadingNumber(printed.substr(printed.find("0x")), 0));
        } else if (std::isalpha(static_cast<unsigned char>(printed.front()))) {
            EXPECT_EQ(watched, printed);  // an enumerator's name
        } else {
            // Here leadingNumber gets radix 2, meaning decimal, and ignores what follows the
            // digits; the character after a char's number is checked separately.
            EXPECT_EQ(leadingNumber(watched, 2), leadingNumber(printed, 2));
            // A char with its character, escapes included ("200 '\\310'").
            if (printed.find('\'') != std::string::npos) {
                EXPECT_EQ(watched, printed);
            }
        }
    }
}

TEST_P(CompiledWatch, AnEnumeratorByName) {
    EXPECT_EQ(print("gcol", 2, false).value, "BLUE");
    // The script form quotes the name and adds the value in hexadecimal and decimal, where the
    // watch form shows the bare name.
    EXPECT_EQ(print("gcol", 2, true).value, "\"BLUE\" 0x6 (6)");
    EXPECT_EQ(print("gcol", 2, true).type, "enum color");
}

TEST_P(CompiledWatch, DoublesAsGdbPrintsThem) {
    const auto dec = gdbPrinted(*program_, {"gd", "gd*3"}, "");
    if (!dec[0]) FAIL() << "gdb is not usable here";
    // Both texts are parsed before comparing, so a different number of trailing zeros does not
    // matter, but the resulting doubles must be equal exactly.
    EXPECT_EQ(std::strtod(print("gd", 2, false).value.c_str(), nullptr),
              std::strtod(dec[0]->c_str(), nullptr));
    const auto hex = gdbPrinted(*program_, {"gd"}, "x");
    const auto bin = gdbPrinted(*program_, {"gd"}, "t");
    ASSERT_TRUE(hex[0] && bin[0]);
    // These are the raw 64 bits of the double. stoull accepts a pattern with the top bit set,
    // where the signed stoll used by leadingNumber would throw.
    EXPECT_EQ(std::stoull(print("gd", 0, false).value, nullptr, 16), std::stoull(*hex[0], nullptr, 16));
    EXPECT_EQ(std::stoull(print("gd", 1, false).value, nullptr, 2), std::stoull(*bin[0], nullptr, 2));
}

// Splits the detail text into name and value pairs and walks them beside gdb's members, in the
// same order. How a value is compared depends on the shape of gdb's text: string, aggregate,
// pointer or plain number.
TEST_P(CompiledWatch, EveryMemberLineAsGdbPrintsTheStructure) {
    for (const char* whole : {"go", "gu", "gb"}) {
        SCOPED_TRACE(whole);
        const auto printed = gdbPrinted(*program_, {whole}, "");
        if (!printed[0]) FAIL() << "gdb is not usable here";
        const auto expected = printedMembers(*printed[0]);
        const WatchTexts t = print(whole, 0, true);
        std::vector<std::pair<std::string, std::string>> lines;
        std::size_t at = 0;
        while (at < t.detail.size()) {
            const std::size_t end = t.detail.find('\n', at);
            const std::string line = t.detail.substr(at, end - at);
            // Without a final newline, find returns npos and the position jumps to the end of the
            // text. With one, it lands exactly there, so no empty last line is parsed.
            at = end == std::string::npos ? t.detail.size() : end + 1;
            const std::size_t close = line.find(") ");
            // The search starts at the closing parenthesis of the type. In "(int) a = 0x7 (7)"
            // close is 4 and eq is 7, so the name is one character from position 6 and the value
            // starts at position 10.
            const std::size_t eq = line.find(" = ", close);
            ASSERT_NE(eq, std::string::npos) << line;
            lines.emplace_back(line.substr(close + 2, eq - close - 2), line.substr(eq + 3));
        }
        // Must be fatal: the loop below indexes both lists with one counter.
        ASSERT_EQ(lines.size(), expected.size()) << t.detail << "\n" << *printed[0];
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].first);
            EXPECT_EQ(lines[i].first, expected[i].first);
            const std::string& ours = lines[i].second;
            const std::string& gdb = expected[i].second;
            // gdb[0] is the opening quote, so gdb[1] is the first character. It must appear in
            // single quotes somewhere in our text.
            if (gdb.front() == '"') {
                // A char array gdb prints as a string: its first character.
                EXPECT_NE(ours.find(std::string("'") + gdb[1] + "'"), std::string::npos);
            } else if (gdb.front() == '{') {
                // A nested aggregate: its address here, its members there;
                // an array's first element follows its address in parentheses.
                const std::size_t open = ours.find(" (");
                // A nested structure has no parenthesis after its address and is passed over. For
                // an array, " (" is skipped on our side and "{" on gdb's, so both are read from
                // the first element on.
                if (open != std::string::npos) {
                    EXPECT_EQ(leadingNumber(ours.substr(open + 2), 2),
                              leadingNumber(gdb.substr(1), 2));
                }
            } else if (gdb.rfind("0x", 0) == 0) {
                EXPECT_EQ(leadingNumber(ours, 0), leadingNumber(gdb, 0));
            } else {
                // "0x7 (7)", "0x78 'x'", "0x7 (-1) [111B]" against "7", "120 'x'", "-1".
                const std::size_t open = ours.find(" (");
                // The parenthesised decimal is preferred because it carries the sign: "0x7 (-1)
                // [111B]" yields -1, while 0x7 would yield 7. A char has no parenthesis, so "0x78
                // 'x'" is read as hexadecimal 120.
                const auto mine = open != std::string::npos ? leadingNumber(ours.substr(open + 2), 2)
                                                            : leadingNumber(ours, 0);
                EXPECT_EQ(mine, leadingNumber(gdb, 2)) << ours << " / " << gdb;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Simulated, CompiledWatch, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
