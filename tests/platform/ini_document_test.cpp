// One document edited and read many times over, as a watch-point list is:
// every look-up after an edit must see the text the edit left.
#include "platform/settings/ini_document.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::settings {
namespace {

TEST(IniDocument, LookupsFollowEditsOfTheSameDocument) {
    auto doc = IniDocument::parse("; head\n"
                                  "[A]\n"
                                  "a=1\n"
                                  "b=2\n"
                                  "A=dup\n"
                                  "c=3\n"
                                  "; tail of A\n"
                                  "[a]\n"
                                  "b=shadowed\n"
                                  "z=only here\n"
                                  "[B]\n"
                                  "x=1\n");
    EXPECT_EQ(doc.value("a", "A"), "1");  // first key of the first section of the name
    EXPECT_EQ(doc.value(" A ", " B "), "2");
    EXPECT_EQ(doc.value("A", "z"), std::nullopt);  // the second [a] does not count

    ASSERT_TRUE(doc.removeKey("A", "a"));  // both copies, the lines after them move up
    EXPECT_EQ(doc.value("A", "a"), std::nullopt);
    EXPECT_EQ(doc.value("A", "b"), "2");
    EXPECT_EQ(doc.value("A", "c"), "3");
    EXPECT_FALSE(doc.removeKey("A", "a"));

    ASSERT_TRUE(doc.setValue("a", "New", "n"));  // after the last key, before the comment
    ASSERT_TRUE(doc.setValue("A", "C", "33"));   // in place, in the file's spelling
    EXPECT_EQ(doc.value("A", "new"), "n");
    EXPECT_EQ(doc.value("A", "c"), "33");
    EXPECT_EQ(doc.value("A", "b"), "2");
    EXPECT_EQ(doc.keyNames("a"), (std::vector<std::string>{"b", "c", "New"}));

    ASSERT_TRUE(doc.removeSection("a"));  // every section of the name
    EXPECT_EQ(doc.value("A", "b"), std::nullopt);
    EXPECT_EQ(doc.value("B", "x"), "1");  // the sections after it moved
    ASSERT_TRUE(doc.setValue("b", "y", "2"));
    ASSERT_TRUE(doc.setValue("A", "b", "again"));  // a new section at the end
    EXPECT_EQ(doc.value("a", "B"), "again");
    EXPECT_EQ(doc.value("B", "y"), "2");
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(doc.serialise(), "; head\n"
                               "[B]\n"
                               "x=1\n"
                               "y=2\n"
                               "\n"
                               "[A]\n"
                               "b=again\n");
}

// Whatever the line ends, a text read and written unchanged is the same
// bytes: every line keeps its own.
TEST(IniDocument, ATextReadsAndWritesBackByteForByte) {
    const char* const texts[] = {
        "", "\n", "\r", "\n\r\r", "\n\r", "a", "a\r", "k=v\r\r\n", "[S]\r\nk=v\n\rx\r\r\r\n\n[T]",
        "[S]\nk=v\r\n\r\n; end\r",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_EQ(IniDocument::parse(text).serialise(), text);
    }
    EXPECT_EQ(IniDocument::parse("[S]\nk=v\r\r\n").value("s", "k"), "v");
}

TEST(IniDocument, KeysAddedToASectionWithoutKeysFollowItsHeader) {
    auto doc = IniDocument::parse("[S]\n; note\n\n[T]\nk=v\n");
    ASSERT_TRUE(doc.setValue("s", "k", "1"));
    ASSERT_TRUE(doc.setValue("S", "k2", "2"));
    EXPECT_EQ(doc.serialise(), "[S]\nk=1\nk2=2\n; note\n\n[T]\nk=v\n");
    EXPECT_EQ(doc.value("T", "k"), "v");
}

TEST(IniDocument, ALongSectionKeepsItsOrderAndEveryValue) {
    // The size of a large watch-point list; keys that differ only in case
    // are one key, the first line of which counts.
    constexpr int kKeys = 20000;
    IniDocument written;
    for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(written.setValue("W", "wp" + std::to_string(i), std::to_string(i)));
    ASSERT_TRUE(written.setValue("W", "WP7", "seven"));
    auto doc = IniDocument::parse(written.serialise() + "wp8=late\n");
    const auto keys = doc.keyNames("w");
    ASSERT_EQ(keys.size(), std::size_t(kKeys) + 1);
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(keys[std::size_t(i)], "wp" + std::to_string(i));
        ASSERT_EQ(doc.value("w", "Wp" + std::to_string(i)), i == 7 ? "seven" : std::to_string(i));
    }
    ASSERT_TRUE(doc.removeKey("W", "wp8"));
    EXPECT_EQ(doc.keyNames("W").size(), std::size_t(kKeys) - 1);
    EXPECT_EQ(doc.value("W", "wp9"), "9");
}

}  // namespace
}  // namespace qel::settings
