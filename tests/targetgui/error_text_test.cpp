/*
 * Checks how an error message is built from a template and a list of parameter slots. Some tests
 * drive fillErrorTemplate directly with literal templates; the others go through errorText, which
 * picks the template by error number and language before it is filled. Both paths share one length
 * limit, so the last tests feed texts that overrun it and look at where the cut falls. The plain
 * cases sit in tables, each walked by one loop that attaches the case name or number to a failure.
 */
#include "targetgui/errtable/error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qel::targetgui::errorText;
using qel::targetgui::ErrorParameter;
using qel::targetgui::fillErrorTemplate;
using qel::targetgui::kMaxErrorTextLength;
using qel::targetgui::MessageLanguage;

struct FillCase {
    const char* name;
    const char* format;
    // A slot holds a number and a text, and the placeholder's letter decides which is read: %d and
    // %x take the number, %s the text. With {9, "name"} and {255, "unused"}, "%s=%x" gives
    // "name=ff". A placeholder without a slot reads as 0 or as empty text.
    std::vector<ErrorParameter> values;
    const char* expected;
};

// The k-th placeholder reads slot k, whatever its letter.
const FillCase kFillCases[] = {
    {"decimal", "limit (%d).\n", {{42, ""}}, "limit (42).\n"},
    {"decimal is signed", "CODE: %d", {{0xFFFFFFFFu, ""}}, "CODE: -1"},
    {"hexadecimal lower case without leading zeros", "at %x", {{0x00BEEFu, ""}}, "at beef"},
    {"hexadecimal of a high value", "%x", {{0xFFFFFFFFu, ""}}, "ffffffff"},
    {"text", "Can't find File (%s).\n", {{0, "a.fwi"}}, "Can't find File (a.fwi).\n"},
    {"text then hexadecimal", "%s=%x", {{9, "name"}, {255, "unused"}}, "name=ff"},
    {"slots by position", "(%s %d line)", {{7, "run.scr"}, {12, "other"}}, "(run.scr 12 line)"},
    {"a slot text is not a template", "[%s]", {{0, "%d%s%x"}}, "[%d%s%x]"},
    {"more placeholders than slots", "%d/%s/%x|", {{5, ""}}, "5//0|"},
    {"no slots at all", "%s pin %d", {}, " pin 0"},
    {"other percent sequences stay", "100% %q %", {{1, "x"}}, "100% %q %"},
    {"no placeholder", "Can't open BUTTON file(filename).\n", {{3, "ignored"}}, "Can't open BUTTON file(filename).\n"},
};

TEST(FillErrorTemplate, FillsEveryPlaceholderKindFromTheSlotsInOrder) {
    for (const FillCase& c : kFillCases) {
        EXPECT_EQ(fillErrorTemplate(c.format, c.values), c.expected) << c.name;
    }
}

struct TextCase {
    std::uint32_t number;
    MessageLanguage language;
    std::vector<ErrorParameter> values;
    const char* expected;
};

// 2007 uses its slot in Japanese only, since the English text has no placeholder. 1603 answers a
// Japanese request with English text, and 6600 and 6403 give the internal error line, which
// carries the number and ignores the slots.
const TextCase kTextCases[] = {
    {16315, MessageLanguage::English, {{0, "0"}, {0, "!"}},
     "The received data is illegal.\nThe received data must be '0'. But '!' is received.\n"},
    {403, MessageLanguage::English, {{0, "main.c"}, {65535, ""}},
     "Line number of Source File (main.c) is over 65535. \n"},
    {1552, MessageLanguage::English, {{0, "truncated section header"}},
     "Failed to read or to load the target file. \ntruncated section header"},
    {16267, MessageLanguage::Japanese, {{3, ""}}, "領域3内に設定されていたS/Wブレークポイントを解除しました。\n"},
    {16267, MessageLanguage::English, {{3, ""}}, "Remove Area 3 S/W Break Point(s).\n"},
    {2007, MessageLanguage::Japanese, {{0, "disk full"}}, "コマンド実行履歴を保存できません(disk full)。\n"},
    {2007, MessageLanguage::English, {{0, "disk full"}}, "Can't save  command history.\n"},
    {1603, MessageLanguage::Japanese, {}, "Bit value is out of range\n"},
    {6600, MessageLanguage::English, {{1, "x"}}, "internal error (6600)"},
    {6403, MessageLanguage::Japanese, {}, "internal error (6403)"},
};

TEST(ErrorText, FillsTheRowOfTheNumberInTheChosenLanguage) {
    for (const TextCase& c : kTextCases) {
        EXPECT_EQ(errorText(c.number, c.values, c.language), c.expected)
            << c.number << (c.language == MessageLanguage::Japanese ? " ja" : " en");
    }
}

// Slot texts are up to 511 characters; the message buffer holds 511 too.
TEST(ErrorText, LongSlotTextsAreKeptWithinTheMessageLimit) {
    const std::string longest(511, 'p');
    const std::vector<ErrorParameter> one{{0, longest}};
    EXPECT_EQ(fillErrorTemplate("%s", one), longest);

    // The fixed text takes 44 of the 511 characters, so 467 of the slot's 511 remain and its end
    // is dropped.
    const std::string filled = errorText(1552, one, MessageLanguage::English);
    const std::string head = "Failed to read or to load the target file. \n";
    EXPECT_EQ(filled.size(), kMaxErrorTextLength);
    EXPECT_EQ(filled, head + longest.substr(0, kMaxErrorTextLength - head.size()));

    // Two slots of 511 overrun the limit by themselves; the size must still stop exactly at it.
    const std::vector<ErrorParameter> two{{0, longest}, {0, longest}};
    EXPECT_EQ(errorText(16315, two, MessageLanguage::English).size(), kMaxErrorTextLength);
}

TEST(ErrorText, CutNeverSplitsAMultiByteCharacter) {
    // 509 ASCII characters leave room for two of the three bytes of "領".
    const std::string format = std::string(509, 'a') + "%s";
    const std::vector<ErrorParameter> values{{0, "領域"}};
    EXPECT_EQ(fillErrorTemplate(format, values), std::string(509, 'a'));

    // 508 + 3 = 511, so the first character just fits and only the second is dropped.
    const std::string exact = std::string(508, 'a') + "%s";
    EXPECT_EQ(fillErrorTemplate(exact, values), std::string(508, 'a') + "領");
}

}  // namespace
