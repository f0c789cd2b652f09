/*
 * Covers the section and object tables that answer questions about addresses, and the path
 * conversions between DOS and native form. The table tests add entries, call SYMTAB_SortAll, and
 * then query by address, number or name; the object scope is state that one call sets and later
 * calls read. The path tests need no fixture and run tables of inputs and results.
 */
#include "core/symbols/dos_path.h"
#include "core/symbols/symtab.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qel::core {
namespace {

class LayoutTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SYMTAB_Init(), 1); }
    void TearDown() override { SYMTAB_Clear(); }

    static std::string sectionAt(std::uint32_t address) {
        const char* name = nullptr;
        return SYMTAB_AddrToSection(address, &name, nullptr, nullptr, nullptr, nullptr) ? name
                                                                                       : "<none>";
    }
    // Reads back the scope that the last SYMTAB_SetAddrScope or SYMTAB_SetObjScope call left.
    static std::string currentObject() {
        const char* name = nullptr;
        return SYMTAB_GetNowObj(&name, nullptr, nullptr) ? name : "<none>";
    }
};

TEST_F(LayoutTablesTest, SectionsByAddressAndInInsertionOrder) {
    // Added ahead of the lower "text" so that address order and insertion order differ.
    SYMTAB_AddSection("data", 0x2000, 0x10, "wa", "");
    SYMTAB_AddSection("text", 0x1000, 0x100, "ax", "crt0");
    // A section of size 0 holds no address, not even its own start, but still takes number 2 in
    // the list.
    SYMTAB_AddSection("empty", 0x3000, 0, "", "");
    // Start plus size is 0x100000000, which wraps to 0 in 32 bits, yet 0xFFFFFFFF must still be
    // found inside.
    SYMTAB_AddSection("top", 0xFFFFFF00u, 0x100, "a", "");
    ASSERT_EQ(SYMTAB_SortAll(), 1);

    // The end is exclusive: "text" covers 0x1000 to 0x10FF, so 0x1100 belongs to nothing.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x0FFF, "<none>"}, {0x1000, "text"}, {0x10FF, "text"}, {0x1100, "<none>"},
        {0x200F, "data"},   {0x2010, "<none>"}, {0x3000, "<none>"}, {0xFFFFFFFFu, "top"},
    };
    for (auto [address, expected] : cases)
        EXPECT_EQ(sectionAt(address), expected) << std::hex << address;

    // Numbers follow the order of adding, which sorting must leave alone.
    const char* names[] = {"data", "text", "empty", "top"};
    for (int n = 0; n < 4; ++n) {
        const char *name = nullptr, *attributes = nullptr, *object = nullptr;
        std::uint32_t start = 0, size = 0;
        ASSERT_EQ(SYMTAB_GetSection(n, &name, &start, &size, &attributes, &object), 1);
        EXPECT_STREQ(name, names[n]);
        if (n == 1) {
            EXPECT_STREQ(attributes, "ax");
            EXPECT_STREQ(object, "crt0");
            EXPECT_EQ(size, 0x100u);
        }
    }
    EXPECT_EQ(SYMTAB_GetSection(4, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(LayoutTablesTest, AddressScopeFollowsTheAddressIntoTheRightObject) {
    SYMTAB_AddObject("first", 0x1000, 0x1FFF);
    // Object ends are inclusive, unlike start plus size for sections. 0x1900 lies in both ranges
    // and goes to "first"; 0x2000 is past the end of "first" and goes here.
    SYMTAB_AddObject("overlap", 0x1800, 0x27FF);
    // The low bound is above the high one, so no address selects this object, 0x1 included; it can
    // be reached by name only.
    SYMTAB_AddObject("norange", 1, 0);
    SYMTAB_AddObject("Upper", 0x3000, 0x3000);
    ASSERT_EQ(SYMTAB_SortAll(), 1);
    EXPECT_EQ(currentObject(), "<none>");

    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x1000, "first"}, {0x1900, "first"}, {0x2000, "overlap"}, {0x27FF, "overlap"},
        {0x3000, "Upper"}, {0x0, "<none>"},   {0x1, "<none>"},
    };
    for (auto [address, expected] : cases) {
        // An address outside every object returns 0 and also clears the scope: 0x0 follows 0x3000
        // here, and "Upper" must not linger.
        EXPECT_EQ(SYMTAB_SetAddrScope(address), std::string(expected) != "<none>");
        EXPECT_EQ(currentObject(), expected) << std::hex << address;
    }
    EXPECT_EQ(SYMTAB_SetObjScope("NORANGE"), 1);
    EXPECT_EQ(currentObject(), "norange");
    EXPECT_EQ(SYMTAB_SetObjScope("upper"), 1);
    // Unlike a missed address, an unknown name leaves the current object as it was.
    EXPECT_EQ(SYMTAB_SetObjScope("nowhere"), 0);
    EXPECT_EQ(currentObject(), "Upper");
    // A null name counts as success and changes nothing.
    EXPECT_EQ(SYMTAB_SetObjScope(nullptr), 1);
    EXPECT_EQ(currentObject(), "Upper");
}

TEST(DosPath, ConvertsSeparatorsAndOneLetterDrives) {
    // A double separator followed by one letter is a drive, so //c/ becomes c:\, while a longer
    // word such as "server" stays a network name.
    const std::pair<const char*, const char*> cases[] = {
        {"//c/src/main.c", "c:\\src\\main.c"},
        {"\\\\c\\src\\main.c", "c:\\src\\main.c"},
        {"\\\\server\\share/x.c", "\\\\server\\share\\x.c"},
        {"src/sub/a.c", "src\\sub\\a.c"},
        {"C:\\x.c", "C:\\x.c"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(convertPathToDos(in), out) << in;
    // The old contents make sure that a null path really writes an empty string.
    char buffer[8] = "junk";
    EXPECT_TRUE(ConvertPathToDos(nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(DosPath, BaseNameAndBoundedCopies) {
    // A colon ends the folder part as well, but a separator in first place does not: "\file.c"
    // comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"c:\\dir\\file.c", "file.c"}, {"file.c", "file.c"}, {"\\file.c", "\\file.c"},
        {"dir/file.c", "file.c"},      {"c:file.c", "file.c"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(pathBaseName(in), out) << in;

    // A result that does not fit is refused, never cut into another name.
    char small[6];
    // "file.c" needs 6 characters and a terminator, 7 bytes for a buffer of 6. "a/b/c" below needs
    // exactly 6 and fits.
    EXPECT_FALSE(PathBaseName("dir\\file.c", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(ConvertPathToDos("abcdef", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(ConvertPathToDos("a/b/c", small, sizeof small));
    EXPECT_STREQ(small, "a\\b\\c");
}

TEST(DosPath, NativeFormDropsTheDrive) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"c:\\src\\a.c", "/src/a.c"},
        {"Z:/src/a.c", "/src/a.c"},
        {"src\\a.c", "src/a.c"},
        {"\\work\\my dir (2)\\a-b_c#1.c", "/work/my dir (2)/a-b_c#1.c"},
        {"\\work\\caf\xc3\xa9\\a.c", "/work/caf\xc3\xa9/a.c"},
        {"/already/native", "/already/native"},
        {"a.c", "a.c"},
        {"1:\\x", "1:/x"},  // not a drive: only a letter names one
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(toNativePath(in), out) << in;
}

// What a user sees after the tables stored a name is the name they gave.
TEST(DosPath, NativeFormUndoesTheStoredForm) {
    // A drive does not survive the round trip: //c/src/a.c is stored as c:\src\a.c and shown as
    // /src/a.c.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/work/src/a.c", "/work/src/a.c"},
        {"rel/dir/b.c", "rel/dir/b.c"},
        {"//c/src/a.c", "/src/a.c"},
        {"\\\\d\\src\\a.c", "/src/a.c"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(toNativePath(convertPathToDos(in)), out) << in;
}

TEST(DosPath, SearchListsShowEachFolderNatively) {
    // Each entry is converted on its own, so the drive in the middle of the first list is dropped
    // too. Empty entries must stay, since an empty search folder has a meaning of its own.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\src;c:\\lib\\inc;rel\\x", "/src;/lib/inc;rel/x"},
        {"\\src;", "/src;"},
        {";;", ";;"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(toNativePathList(in), out) << in;
}

}  // namespace
}  // namespace qel::core
