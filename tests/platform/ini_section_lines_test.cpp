// A section rewritten line by line: what the writer gives replaces the first
// section of the name, and every other byte of the file stays as it was.
#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace qel::settings {
namespace {

using Lines = std::vector<IniDocument::SectionLine>;
using Texts = std::vector<std::string>;
using testing::ProfileFolder;

// An absent section stays nullopt while an empty one becomes an empty list, so comparisons made
// through this helper still tell the two apart. The line ends are dropped here.
std::optional<Texts> texts(const std::optional<Lines>& lines) {
    if (!lines) return std::nullopt;
    Texts out;
    for (const auto& line : *lines) out.push_back(line.text);
    return out;
}

// Section names ignore case, so W stands here twice, with [Other] between. The first W holds a
// repeated key, a line with an empty name and a value with a bare carriage return inside it, each
// of which has to come through as a line of its own.
constexpr const char* kFile = "; head\r\n"
                              "[W]\r\n"
                              "a=1\r\n"
                              "; note\r\n"
                              "a=dup\r\n"
                              "=no name\r\n"
                              "b=x\ry\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "k=v\r\n"
                              "[w]\r\n"
                              "a=second\r\n";

TEST(IniSectionLines, GivesAndReplacesOnlyTheFirstSectionOfTheName) {
    auto doc = IniDocument::parse(kFile);
    // The name is trimmed and its case ignored. The blank line before [Other] still belongs to W,
    // hence the empty last text, and the lone carriage return in b's value does not split the
    // line.
    EXPECT_EQ(texts(doc.sectionLines(" w ")), (Texts{"a=1", "; note", "a=dup", "=no name", "b=x\ry", ""}));
    EXPECT_EQ(doc.sectionLines("Other"), (Lines{{"k=v", IniDocument::LineEnd::CrLf}}));
    EXPECT_EQ(doc.sectionLines("none"), std::nullopt);

    struct Case {
        const char* what;
        const char* section;
        Lines lines;
        bool taken;
        std::string text;  // the document afterwards
    };
    const std::string unchanged = kFile;
    // Lines are given without an end and come out with the file's CRLF. Replacing W also drops its
    // blank last line, so [Other] follows directly. Appending puts a blank line before the new
    // header, while an empty list for a missing section writes no header at all. A refused list
    // must leave the document whole, even when its first line, such as c=3, was fine.
    const Case cases[] = {
        {"replaced, the rest as it was", "W", {"c=3", "; note", "a=dup"}, true,
         "; head\r\n[W]\r\nc=3\r\n; note\r\na=dup\r\n[Other]\r\nk=v\r\n[w]\r\na=second\r\n"},
        {"emptied, the header kept", "w", {}, true, "; head\r\n[W]\r\n[Other]\r\nk=v\r\n[w]\r\na=second\r\n"},
        {"appended after a blank line", "New", {"x=1", "; y"}, true, unchanged + "\r\n[New]\r\nx=1\r\n; y\r\n"},
        {"nothing to append", "New", {}, true, unchanged},
        {"a line feed in a line", "W", {"c=3", "d=4\ne=5"}, false, unchanged},
        {"a line that opens a section", "W", {"c=3", " [Other]"}, false, unchanged},
        {"a name no header holds", "N]", {"x=1"}, false, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each case, so that no edit reaches the next one.
        auto edited = IniDocument::parse(kFile);
        EXPECT_EQ(edited.setSectionLines(c.section, c.lines), c.taken);
        EXPECT_EQ(edited.serialise(), c.text);
    }
    // Look-ups see the new lines at once.
    ASSERT_TRUE(doc.setSectionLines("W", {"a=new", "A=old"}));
    // Both lines are kept as given: the look-up takes the first of the two spellings, while the
    // name list shows both.
    EXPECT_EQ(doc.value("w", "A"), "new");
    EXPECT_EQ(doc.keyNames("W"), (Texts{"a", "A"}));
}

TEST(IniSectionLines, SplitsAKeyLineAsALookUpReadsIt) {
    struct Case {
        const char* line;
        std::optional<std::string> name;
        const char* text;
        const char* value;
    };
    // The first equals sign splits the line, so x=a=b gives x and a=b. The name is trimmed but the
    // text keeps its blanks and quotes; valueOf then trims the blanks outside and takes off one
    // pair of quotes, so a doubly quoted q keeps its inner pair.
    const Case cases[] = {
        {" wp000 = \" MEM x \" ", "wp000", " \" MEM x \" ", " MEM x "},
        {"x=a=b", "x", "a=b", "a=b"},
        {"=only a value", "", "only a value", "only a value"},
        {"k=\"\"q\"\"", "k", "\"\"q\"\"", "\"q\""},
        {"k=a\rb", "k", "a\rb", "a\rb"},
        {"; k=v", std::nullopt, "", ""},
        {"no key", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto key = IniDocument::keyText(c.line);
        ASSERT_EQ(key.has_value(), c.name.has_value());
        if (!key) continue;
        EXPECT_EQ(key->name, *c.name);
        EXPECT_EQ(key->text, c.text);
        EXPECT_EQ(IniDocument::valueOf(key->text), c.value);
        // The same line read through a whole document must give the same value, which keeps
        // keyText and valueOf in step with value(). The empty name is looked up like any other.
        EXPECT_EQ(IniDocument::parse(std::string("[s]\n") + c.line + "\n").value("s", *c.name), c.value);
    }
}

TEST_F(ProfileFolder, ASectionRewriteSeesTheFileAsItIsAndKeepsTheRest) {
    putText(kFile);
    std::optional<Lines> seen;
    ASSERT_TRUE(PrivateProfile(file()).rewriteSectionLines("W", [&](const std::optional<Lines>& current) {
        seen = current;
        return Lines{"z=9", "; note"};
    }));
    EXPECT_EQ(texts(seen), (Texts{"a=1", "; note", "a=dup", "=no name", "b=x\ry", ""}));
    EXPECT_EQ(text(), "; head\r\n[W]\r\nz=9\r\n; note\r\n[Other]\r\nk=v\r\n[w]\r\na=second\r\n");

    // A line that would open a section is refused with EINVAL, and the file keeps the bytes of the
    // rewrite before.
    const auto refused = PrivateProfile(file()).rewriteSectionLines("W", [](const auto&) { return Lines{"[x]"}; });
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, EINVAL);
    EXPECT_EQ(text(), "; head\r\n[W]\r\nz=9\r\n; note\r\n[Other]\r\nk=v\r\n[w]\r\na=second\r\n");
    ASSERT_TRUE(PrivateProfile(file("new.ini")).rewriteSectionLines("S", [&](const std::optional<Lines>& current) {
        seen = current;
        return Lines{"a=1"};
    }));
    // A missing file reaches the callback as no section and is then created. With no earlier line
    // to follow, the new ones end in a plain line feed, and no blank line precedes the first
    // header.
    EXPECT_EQ(seen, std::nullopt);
    EXPECT_EQ(text("new.ini"), "[S]\na=1\n");
}

}  // namespace
}  // namespace qel::settings
