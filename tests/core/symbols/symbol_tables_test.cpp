/*
 * Covers the symbol, label and bit tables and the order in which they are searched. Names are
 * added as globals, as locals of the current object or as user names; SortAll makes the loaded
 * ones searchable, and look-ups then go from value to name or back, preferring symbols or labels.
 * Where locals are kept and searched depends on the object-local mode, which has to be chosen
 * before they are added. The tables are shared, so the fixture surrounds each test with Init and
 * Clear.
 */
#include "core/symbols/symtab.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::core {
namespace {

class SymbolTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SYMTAB_Init(), 1); }
    void TearDown() override { SYMTAB_Clear(); }

    static std::string valToSym(std::uint32_t value, bool symbolsFirst) {
        const char* name = nullptr;
        const int ok = symbolsFirst ? SYMTAB_ValToSymPreferSym(value, &name)
                                    : SYMTAB_ValToSymPreferLabel(value, &name);
        return ok ? name : "<none>";
    }
    // 0xDEAD marks a failed look-up; no test gives a name that value.
    static std::uint32_t symToVal(const char* name, bool symbolsFirst) {
        std::uint32_t value = 0xDEAD;
        const int ok = symbolsFirst ? SYMTAB_SymToValPreferSym(name, &value)
                                    : SYMTAB_SymToValPreferLabel(name, &value);
        return ok ? value : 0xDEAD;
    }
};

// Object mode is in force here without being asked for. AddObject makes its object current, so the
// first three locals belong to mod_a and b_label to mod_b.
TEST_F(SymbolTablesTest, ObjectModePrefersCurrentObjectThenGlobalsThenOtherObjects) {
    SYMTAB_AddObject("mod_a", 0x1000, 0x1FFF);
    SYMTAB_AddLocalSym("a_sym", 0x10);
    SYMTAB_AddLocalLabel("a_label", 0x20);
    SYMTAB_AddLocalLabel("a_only", 0x30);
    SYMTAB_AddObject("mod_b", 0x2000, 0x2FFF);
    SYMTAB_AddLocalLabel("b_label", 0x40);
    SYMTAB_AddGlobalSym("g_sym10", 0x10);
    SYMTAB_AddGlobalSym("g_sym20", 0x20);
    SYMTAB_AddGlobalLabel("g_label10", 0x10);
    SYMTAB_AddGlobalSym("g_sym30", 0x30);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    // Sorting leaves no current object, so the scope has to be set after it. Object names match in
    // any letter case.
    ASSERT_EQ(SYMTAB_SetObjScope("MOD_A"), 1);

    struct Case {
        std::uint32_t value;
        bool symbolsFirst;
        const char* expected;
    };
    // Take 0x10 with labels first: mod_a has no label there, so the global label g_label10 wins
    // before mod_a's own symbol a_sym is tried. With symbols first, a_sym is found at the first
    // step.
    const Case cases[] = {
        {0x10, true, "a_sym"},      // the current object's symbol beats the global one
        {0x10, false, "g_label10"}, // labels first: a global label before any symbol
        {0x20, true, "g_sym20"},    // a global symbol beats the current object's label
        {0x20, false, "a_label"},
        {0x40, true, "b_label"},    // another object's label only after every global table
        {0x40, false, "b_label"},
        {0x50, true, "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valToSym(c.value, c.symbolsFirst), c.expected)
            << std::hex << c.value << " symbolsFirst=" << c.symbolsFirst;

    // Name to value follows the same orders.
    EXPECT_EQ(symToVal("a_only", true), 0x30u);
    EXPECT_EQ(symToVal("b_label", true), 0x40u);
    EXPECT_EQ(symToVal("missing", false), 0xDEADu);

    // Without a current object the current-object steps are skipped.
    EXPECT_EQ(SYMTAB_SetAddrScope(0x9000), 0);
    EXPECT_EQ(valToSym(0x10, true), "g_sym10");
}

// With mode 0 the locals share single tables instead of belonging to an object. At 0x88 even a
// global label beats the local symbol although symbols are preferred, and SymExists now sees a
// local name.
TEST_F(SymbolTablesTest, SingleLocalModeSearchesLocalTablesLast) {
    SYMTAB_SetObjectLocalMode(0);
    SYMTAB_AddObject("unit", 1, 0);
    SYMTAB_AddLocalSym("local_only", 0x77);
    SYMTAB_AddLocalSym("shadowed", 0x88);
    SYMTAB_AddGlobalLabel("global_label", 0x88);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    EXPECT_EQ(valToSym(0x77, false), "local_only");
    EXPECT_EQ(valToSym(0x88, true), "global_label") << "locals come after every global table";
    EXPECT_EQ(SYMTAB_SymExists("local_only"), 1);

    const char* name = nullptr;
    std::uint32_t value = 0;
    ASSERT_EQ(SYMTAB_GetLocalSym(0, &name, &value), 1);
    EXPECT_STREQ(name, "local_only");
}

// The counterpart of the single-table case: here a local symbol doesn't count as existing. A
// symbol is not reported as a label either, since the two kinds are kept apart.
TEST_F(SymbolTablesTest, SymExistsIgnoresObjectLocalsInObjectMode) {
    SYMTAB_AddObject("m", 0, 0xFF);
    SYMTAB_AddLocalSym("loc", 1);
    SYMTAB_AddGlobalSym("glob", 2);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    EXPECT_EQ(SYMTAB_SymExists("glob"), 1);
    EXPECT_EQ(SYMTAB_SymExists("loc"), 0);
    EXPECT_EQ(SYMTAB_LabelExists("glob"), 0);
}

// A user name can be found straight after its add, without a sort. A loaded name such as late
// stays hidden until SortAll runs again, even though the tables were sorted before.
TEST_F(SymbolTablesTest, UserNamesAreVisibleAtOnceLoadedOnesAfterTheNextSort) {
    SYMTAB_AddGlobalSym("b_loaded", 1);
    SYMTAB_AddGlobalSym("a_loaded", 2);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    ASSERT_EQ(SYMTAB_AddUserSym("z_user", 3), 1);
    ASSERT_EQ(SYMTAB_AddUserSym("m_user", 4), 1);
    EXPECT_EQ(symToVal("z_user", true), 3u);
    SYMTAB_AddGlobalSym("late", 5);
    EXPECT_EQ(symToVal("late", true), 0xDEADu);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    EXPECT_EQ(symToVal("late", true), 5u);

    // Loaded names in name order, then the user names in name order.
    const char* expected[] = {"a_loaded", "b_loaded", "late", "m_user", "z_user"};
    for (int n = 0; n < 5; ++n) {
        const char* name = nullptr;
        std::uint32_t value = 0;
        ASSERT_EQ(SYMTAB_GetGlobalSym(n, &name, &value), 1) << n;
        EXPECT_STREQ(name, expected[n]);
    }
    // Indexes past the end and below zero both return 0, which is what lets a caller list a table
    // by counting up until the getter fails.
    EXPECT_EQ(SYMTAB_GetGlobalSym(5, nullptr, nullptr), 0);
    EXPECT_EQ(SYMTAB_GetGlobalSym(-1, nullptr, nullptr), 0);
}

TEST_F(SymbolTablesTest, DuplicatesAreKeptAndNamesCompareExactly) {
    SYMTAB_AddGlobalLabel("dup", 0x100);
    SYMTAB_AddGlobalLabel("dup", 0x200);
    SYMTAB_AddGlobalLabel("Dup", 0x300);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    const std::uint32_t found = symToVal("dup", false);
    // Both entries are called dup and the search may land on either, so the test accepts both
    // values and fixes no order between them.
    EXPECT_TRUE(found == 0x100 || found == 0x200);
    EXPECT_EQ(symToVal("Dup", false), 0x300u);
    EXPECT_EQ(symToVal("DUP", false), 0xDEADu);
    EXPECT_EQ(valToSym(0x200, false), "dup");
    int count = 0;
    while (SYMTAB_GetGlobalLabel(count, nullptr, nullptr)) ++count;
    EXPECT_EQ(count, 3);
}

// A bit symbol is identified by address and bit together: at 0x10, bits 3 and 4 are different
// names and bit 5 is none. Clear and Init at the top of the loop give each mode empty tables.
TEST_F(SymbolTablesTest, BitSymbolsByAddressAndBitInEveryMode) {
    for (int mode : {1, 0}) {
        SYMTAB_Clear();
        ASSERT_EQ(SYMTAB_Init(), 1);
        SYMTAB_SetObjectLocalMode(mode);
        SYMTAB_AddObject("m", 0, 0xFFFF);
        SYMTAB_AddLocalBit("local_bit", 0x10, 3);
        SYMTAB_AddGlobalBit("global_bit", 0x10, 4);
        ASSERT_EQ(SYMTAB_SortAll(), 1);
        ASSERT_EQ(SYMTAB_AddUserBit("user_bit", 0x11, 0), 1);

        const char* name = nullptr;
        ASSERT_EQ(SYMTAB_ValToBit(0x10, 4, &name), 1);
        EXPECT_STREQ(name, "global_bit");
        // A local bit symbol stays findable even when locals live in the single tables.
        ASSERT_EQ(SYMTAB_ValToBit(0x10, 3, &name), 1) << "mode " << mode;
        EXPECT_STREQ(name, "local_bit");
        EXPECT_EQ(SYMTAB_ValToBit(0x10, 5, &name), 0);
        std::uint32_t address = 0, bit = 0;
        ASSERT_EQ(SYMTAB_BitToVal("user_bit", &address, &bit), 1);
        EXPECT_EQ(address, 0x11u);
        EXPECT_EQ(bit, 0u);
        EXPECT_EQ(SYMTAB_BitExists("global_bit"), 1);
        // This holds in mode 0 too, unlike SymExists, which does see locals there.
        EXPECT_EQ(SYMTAB_BitExists("local_bit"), 0);
    }
}

// Locals need an owner, so adding one fails once the sort has left no current object, and nothing
// is stored.
TEST_F(SymbolTablesTest, LocalAddWithoutCurrentObjectFails) {
    ASSERT_EQ(SYMTAB_SortAll(), 1);  // leaves no current object
    EXPECT_EQ(SYMTAB_AddLocalSym("x", 1), 0);
    EXPECT_EQ(SYMTAB_AddLocalLabel("x", 1), 0);
    EXPECT_EQ(SYMTAB_GetLocalSym(0, nullptr, nullptr), 0);
}

TEST_F(SymbolTablesTest, NothingWorksBeforeInitOrAfterClear) {
    // Undoes the Init from SetUp. TearDown then clears a second time, so Clear has to tolerate
    // tables that are already gone. Even the reserved words depend on Init: MOV is not recognised
    // here.
    SYMTAB_Clear();
    EXPECT_EQ(SYMTAB_AddGlobalSym("x", 1), 0);
    EXPECT_EQ(SYMTAB_SortAll(), 0);
    EXPECT_EQ(SYMTAB_ValToSymPreferSym(1, nullptr), 0);
    EXPECT_EQ(SYMTAB_IsReservedWord("MOV"), 0);
    EXPECT_EQ(SYMTAB_SetObjScope(nullptr), 0);
}

TEST_F(SymbolTablesTest, TooLongNamesAreRefused) {
    // 8187 characters is the longest name accepted and one more is refused. After the sort index 1
    // is empty, so the table holds just the accepted name.
    EXPECT_EQ(SYMTAB_AddGlobalSym(std::string(8187, 'n').c_str(), 1), 1);
    EXPECT_EQ(SYMTAB_AddGlobalSym(std::string(8188, 'n').c_str(), 2), 0);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    EXPECT_EQ(SYMTAB_GetGlobalSym(1, nullptr, nullptr), 0) << "the failed add left nothing";
}

// Runs without the fixture, as the check needs only the text itself. An underscore, a digit or a
// dollar sign doesn't count as an operator, but a dot does.
TEST(SymbolChecks, OperatorCharacters) {
    const std::pair<const char*, int> cases[] = {
        {"a+b", 1}, {"a.b", 1}, {"name)", 1}, {"x[1]", 1}, {"_plain_1", 0}, {"", 0}, {"$name", 0},
    };
    for (auto [name, expected] : cases) EXPECT_EQ(SYMTAB_HasOperatorChar(name), expected) << name;
}

}  // namespace
}  // namespace qel::core
