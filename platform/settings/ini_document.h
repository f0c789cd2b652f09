// The text of one private-profile file, kept line by line so that a rewrite
// reproduces everything it does not change, byte for byte: comments, blank
// lines, lines it does not understand and each line's own line end (a file
// may mix them, or end without one). A line a writer makes ends as the line
// before it does, so a second rewrite of the same change writes the same
// bytes as the first.
//
// Lookups follow the rules stored settings were written against: section and
// key names match without regard to (ASCII) case, the first section of a name
// and the first key of a name in it are the ones that count, and a value is
// given without its surrounding blanks and one pair of surrounding double
// quotes.
//
// Files of tens of thousands of keys are read key by key (a watch-point list
// of one entry a key), so each section keeps an index of its keys' first
// lines, and the document one of its sections' first headers: a look-up costs
// the same however long the file is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qel::settings {

class IniDocument {
public:
    // How a line ends in the file. Only a line feed ends a line: a carriage
    // return anywhere else, a lone one included, is part of the line's text.
    enum class LineEnd {
        AsBefore,  // a line a writer made: as the line before it ends ("\n" at the start)
        Lf,        // "\r\n" for a text that ends in a carriage return, which a
                   // line feed alone would take from the text as it reads back
        CrLf,
        None,      // the file's last line, which has none until a line follows it
    };
    // A line as the file holds it: its text and its line end.
    struct SectionLine {
        std::string text;
        LineEnd end = LineEnd::AsBefore;

        SectionLine() = default;
        SectionLine(std::string lineText, LineEnd lineEnd = LineEnd::AsBefore)
            : text(std::move(lineText)), end(lineEnd) {}
        SectionLine(const char* lineText) : text(lineText) {}
        bool operator==(const SectionLine&) const = default;
    };

    static IniDocument parse(std::string_view text);
    // Gives back the parsed text exactly; lines a writer made or changed take
    // their line ends as LineEnd says.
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

    // A section rewritten line by line (ini_document_lines.cpp), for a writer
    // that owns some of a section's keys and must leave every other line of
    // it as the file has it.
    //
    // The lines of the first section of the name, without its header, each as
    // the file holds it; nothing when it is absent.
    std::optional<std::vector<SectionLine>> sectionLines(std::string_view section) const;
    // Replaces the lines of the first section of the name, keeping its
    // header and every later section of the name; appends the section when
    // it is absent and there are lines to write. A line given back as
    // sectionLines gave it is written back as it stood. Refuses (false,
    // nothing changed) a line holding a line feed or one that reads as a
    // section header, either of which would end the section.
    bool setSectionLines(std::string_view section, const std::vector<SectionLine>& lines);
    // A line's key name, trimmed, and the text after its first '=' as it
    // stands; nothing for a line that holds no key.
    struct KeyText {
        std::string name;
        std::string text;
    };
    static std::optional<KeyText> keyText(std::string_view line);
    // The value a look-up gives for a key line whose text after '=' is this.
    static std::string valueOf(std::string_view text);

    // From now on the document's look-ups (value, keyNames, sectionLines)
    // are recorded as reads of `file` when the checks ask for it
    // (settings_read_record.h): a reader that looks up many keys in one
    // snapshot is seen as one that reads them one by one.
    void recordReadsAs(std::string file) { recordedFile_ = std::move(file); }

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string text;  // as in the file, without its line end
        LineEnd end = LineEnd::AsBefore;
        LineKind kind = LineKind::Other;
        std::string name;  // section or key name, trimmed
        std::string rawValue;  // key lines: everything after the first '=', trimmed
    };
    // Names hashed and compared with ASCII case folded, so that an index
    // answers a look-up in any spelling without a folded copy of the name.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual>;

    struct Section {
        Line header;
        std::vector<Line> lines;  // the lines up to the next header
        NameIndex firstKey;       // key name -> index in lines of its first line

        void index();
        const Line* findKey(std::string_view key) const;
    };

    static Line classify(std::string text, LineEnd end = LineEnd::AsBefore);
    const Section* findSection(std::string_view section) const;
    Section* findSection(std::string_view section);
    void indexSections();
    const Line* lastLine() const;
    // A new section of that (checked) name at the end, after a blank line
    // unless the file ends in one.
    Section& appendSection(std::string_view name);

    std::vector<Line> preamble_;  // the lines before the first header
    std::vector<Section> sections_;
    NameIndex firstSection_;      // section name -> index in sections_ of its first header
    std::string recordedFile_;    // empty: look-ups are not recorded
};

}  // namespace qel::settings
