// The text of one private-profile file, kept line by line so that a rewrite
// reproduces everything it does not change: comments, blank lines, lines it
// does not understand and the file's line endings.
//
// Lookups follow the rules stored settings were written against: section and
// key names match without regard to (ASCII) case, the first section of a name
// and the first key of a name in it are the ones that count, and a value is
// given without its surrounding blanks and one pair of surrounding double
// quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::settings {

class IniDocument {
public:
    static IniDocument parse(std::string_view text);
    std::string serialise() const;

    // The value of the key, or nothing when the section or the key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Section names in file order, duplicates included.
    std::vector<std::string> sectionNames() const;
    // Key names of the section in file order; empty when the section is absent.
    std::vector<std::string> keyNames(std::string_view section) const;

    // Replaces the key's value, or appends the key to the section, or appends
    // the section. Refuses (false) names and values that would not read back
    // as the same key: line breaks anywhere, '=' in a key, ']' in a section,
    // a key that would read as a comment or a section header.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // True when something was removed.
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string text;  // as in the file, without its line ending
        LineKind kind = LineKind::Other;
        std::string name;  // section or key name, trimmed
        std::string rawValue;  // key lines: everything after the first '=', trimmed
    };
    struct SectionRange {
        std::size_t header;  // index of the header line
        std::size_t end;     // one past the section's last line
    };

    static Line classify(std::string text);
    std::optional<SectionRange> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;

    std::vector<Line> lines_;
    bool crlf_ = false;
};

}  // namespace qel::settings
