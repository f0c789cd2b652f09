// Reading values through the buffer form the exported settings functions use.
#include "platform/settings/profile_buffers.h"
#include "profile_test_support.h"

#include <array>
#include <cstring>

namespace qel::settings {
namespace {

using testing::ProfileFolder;

// The second [alpha] and the second Dup put a later copy behind an earlier one, so a reader that
// let the last copy win would give "shadowed" or "second". Only the last line ends in CR-LF, so
// the case for k shows whether the carriage return is taken off the value.
constexpr const char* kSettings =
    "; written by hand\n"
    "[Alpha]\n"
    "Key1=plain\n"
    "  Spaced  =   padded value   \n"
    "Quoted=\" inside \"\n"
    "OneQuote=\"\n"
    "Twice=\"\"x\"\"\n"
    "Empty=\n"
    "Tabbed=\tx\t\n"
    "Dup=first\n"
    "Dup=second\n"
    "NoEquals line\n"
    "[alpha]\n"
    "Key1=shadowed\n"
    "[ Beta ]\n"
    "k=v\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
};

class ProfileRead : public ProfileFolder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, GivesTheStoredValueOrTheDefault) {
    putText(kSettings);
    const ReadCase& c = GetParam();
    std::array<char, 64> buffer;
    // The fill leaves no zero in the buffer, so the one that ends the string compared below must
    // have been written by the call.
    buffer.fill('Z');
    const auto n = getPrivateProfileString(c.section, c.key, c.fallback, buffer.data(),
                                           buffer.size(), file().c_str());
    EXPECT_STREQ(buffer.data(), c.expected);
    // The returned count leaves out the terminating zero: "plain" gives 5.
    EXPECT_EQ(n, std::strlen(c.expected));
}

// Blanks around a value go first, then one pair of quotes, and blanks inside the quotes stay:
// "Quoted" gives 8 characters, a blank at each end. A single quote has no partner and is kept. A
// line without an equals sign defines no key, so asking for it gives the default. The default
// loses its trailing blanks but not its leading ones, and a null default reads as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Semantics, ProfileRead,
    ::testing::Values(ReadCase{"Alpha", "Key1", "d", "plain"},
                      ReadCase{"ALPHA", "kEY1", "d", "plain"},  // first [alpha] wins
                      ReadCase{"alpha", "spaced", "d", "padded value"},
                      ReadCase{"Alpha", "Quoted", "d", " inside "},
                      ReadCase{"Alpha", "OneQuote", "d", "\""},
                      ReadCase{"Alpha", "Twice", "d", "\"x\""},  // one pair only
                      ReadCase{"Alpha", "Empty", "d", ""},       // present, so not the default
                      ReadCase{"Alpha", "Tabbed", "d", "x"},
                      ReadCase{"Alpha", "Dup", "d", "first"},
                      ReadCase{"Alpha", "NoEquals line", "d", "d"},
                      ReadCase{"Alpha", "Missing", "  def  ", "  def"},  // trailing blanks go
                      ReadCase{"Alpha", "Missing", nullptr, ""},
                      ReadCase{"beta", "K", "d", "v"},  // blanks in the header, CR-LF line
                      ReadCase{"Gamma", "k", "absent", "absent"}));

// No text is put here, so the path names a file that does not exist. A null path gives the default
// as well.
TEST_F(ProfileFolder, MissingFileGivesDefaults) {
    char buffer[16];
    EXPECT_EQ(getPrivateProfileString("S", "k", "dflt", buffer, sizeof buffer, file().c_str()),
              4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(getPrivateProfileInt("S", "k", 42, file().c_str()), 42);
    EXPECT_EQ(getPrivateProfileString("S", "k", "d", buffer, sizeof buffer, nullptr), 1u);
    EXPECT_TRUE(folderEntries().empty()) << "reading must not create the file";
}

// A size of n leaves room for n - 1 characters and the zero, and the result counts the characters
// alone. Size 0 leaves no room even for the zero, so nothing may be written.
struct SizeCase {
    std::uint32_t size;
    const char* expected;  // null: the buffer is left alone
    std::uint32_t result;
};

class ProfileValueSize : public ProfileFolder, public ::testing::WithParamInterface<SizeCase> {};

// "abcdef" into buffers of several sizes; the bytes past the size stay untouched.
TEST_P(ProfileValueSize, CutsToTheBufferWithATerminatingZero) {
    putText("[S]\nk=abcdef\n");
    const SizeCase& c = GetParam();
    std::array<char, 16> buffer;
    buffer.fill('Z');
    EXPECT_EQ(getPrivateProfileString("S", "k", "", buffer.data(), c.size, file().c_str()),
              c.result);
    if (c.expected) {
        const std::size_t written = std::strlen(c.expected) + 1;
        // Checks the case itself: the expected text and its zero have to fit in the size it gives.
        ASSERT_LE(written, c.size);
        // The terminating zero is part of the comparison: at size 3 the bytes are a, b and zero.
        EXPECT_EQ(std::string(buffer.data(), written), std::string(c.expected, written));
    }
    // The loop starts at the size, not after the terminator. At size 8 the text and its zero take
    // 7 bytes, and the eighth may hold anything.
    for (std::size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << i;
}

// Sizes 6 and 7 lie on either side of the exact fit, as six letters need seven bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, ProfileValueSize,
                         ::testing::Values(SizeCase{0, nullptr, 0}, SizeCase{1, "", 0},
                                           SizeCase{3, "ab", 2}, SizeCase{6, "abcde", 5},
                                           SizeCase{7, "abcdef", 6}, SizeCase{8, "abcdef", 6}));

constexpr const char* kLists =
    "[One]\n"
    "a=1\n"
    "; c=3\n"
    "junk\n"
    "bb=2\n"
    "[Two]\n"
    "; nothing but a comment\n";

// The expected bytes contain zeros, so they are held in a std::string with its own length. The
// result counts the zero after each name but not the one that closes the list: One and Two give 3
// + 1 + 3 + 1 = 8, in 9 bytes.
struct ListCase {
    const char* section;  // null: section names
    std::uint32_t size;
    std::string expected;  // the bytes within size
    std::uint32_t result;
};

class ProfileList : public ProfileFolder, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ProfileList, IsDoubleZeroTerminatedAndCut) {
    putText(kLists);
    const ListCase& c = GetParam();
    std::array<char, 32> buffer;
    buffer.fill('Z');
    // A null key asks for a list: the keys of the section, or the section names when the section
    // is null too.
    EXPECT_EQ(getPrivateProfileString(c.section, nullptr, "", buffer.data(), c.size,
                                      file().c_str()),
              c.result);
    EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected);
    for (std::size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'Z') << i;
}

using namespace std::string_literals;
// The s suffix keeps the zeros inside the literals, where a conversion from a plain character
// pointer would end at the first. A section with no keys and a section that is not there give the
// same empty list.
INSTANTIATE_TEST_SUITE_P(
    Lists, ProfileList,
    ::testing::Values(ListCase{nullptr, 32, "One\0Two\0\0"s, 8},
                      ListCase{nullptr, 9, "One\0Two\0\0"s, 8},   // exactly fits
                      ListCase{nullptr, 8, "One\0Tw\0\0"s, 6},    // cut: two zeros, size - 2
                      ListCase{nullptr, 2, "\0\0"s, 0},
                      ListCase{nullptr, 1, "\0"s, 0},
                      ListCase{nullptr, 0, ""s, 0},
                      ListCase{"one", 32, "a\0bb\0\0"s, 5},        // comments and junk skipped
                      ListCase{"One", 5, "a\0b\0\0"s, 3},
                      ListCase{"Two", 32, "\0\0"s, 0},
                      ListCase{"Three", 32, "\0\0"s, 0}));

TEST_F(ProfileFolder, SectionNamesCallAndEmptyFile) {
    char buffer[8] = "ZZZZZZZ";
    // The file does not exist yet at this call. The empty list still takes two zeros, and the
    // count is 0.
    EXPECT_EQ(getPrivateProfileSectionNames(buffer, sizeof buffer, file().c_str()), 0u);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
    putText("[A]\n[B]\n");
    EXPECT_EQ(getPrivateProfileSectionNames(buffer, sizeof buffer, file().c_str()), 4u);
    EXPECT_EQ(std::string(buffer, 5), std::string("A\0B\0\0", 5));
}

// The default of 99 differs from each stored number, so it shows which lines count as having no
// value: the empty one does, while "abc" is a value that reads as 0. Digits are taken up to the
// first character that does not fit, so "12abc" gives 12. Quotes come off before the number is
// read.
TEST_F(ProfileFolder, IntegersAreReadAsStoredSettingsExpect) {
    putText("[N]\ndec=12\nneg= -3 \nhex=0x10\nbad=abc\ntail=12abc\nempty=\nquoted=\"7\"\n");
    const auto f = file();
    EXPECT_EQ(getPrivateProfileInt("N", "dec", 99, f.c_str()), 12);
    EXPECT_EQ(getPrivateProfileInt("n", "NEG", 99, f.c_str()), -3);
    EXPECT_EQ(getPrivateProfileInt("N", "hex", 99, f.c_str()), 16);
    EXPECT_EQ(getPrivateProfileInt("N", "bad", 99, f.c_str()), 0);
    EXPECT_EQ(getPrivateProfileInt("N", "tail", 99, f.c_str()), 12);
    EXPECT_EQ(getPrivateProfileInt("N", "empty", 99, f.c_str()), 99);
    EXPECT_EQ(getPrivateProfileInt("N", "quoted", 99, f.c_str()), 7);
    EXPECT_EQ(getPrivateProfileInt("N", "missing", -5, f.c_str()), -5);
}

}  // namespace
}  // namespace qel::settings
