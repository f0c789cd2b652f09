#include "platform/settings/ini_document.h"

#include "platform/settings/settings_read_record.h"

#include <utility>

namespace qel::settings {
namespace {

// The blanks a key line's name and value lose when read.
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\v\f\r";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<std::vector<IniDocument::SectionLine>> IniDocument::sectionLines(std::string_view section) const {
    const Section* found = findSection(section);
    if (!found) return std::nullopt;
    std::vector<SectionLine> lines;
    lines.reserve(found->lines.size());
    for (const Line& line : found->lines) {
        lines.emplace_back(line.text, line.end);
        // Each key line handed to the reader counts as read.
        if (!recordedFile_.empty() && line.kind == LineKind::Key)
            recordSettingsRead(recordedFile_, section, line.name, ReadAs::Text, {});
    }
    return lines;
}

bool IniDocument::setSectionLines(std::string_view section, const std::vector<SectionLine>& lines) {
    std::vector<Line> classified;
    classified.reserve(lines.size());
    for (const SectionLine& line : lines) {
        if (line.text.find('\n') != std::string::npos) return false;
        classified.push_back(classify(line.text, line.end));
        if (classified.back().kind == LineKind::Section) return false;
    }
    if (Section* found = findSection(section)) {
        found->lines = std::move(classified);
        found->index();
        return true;
    }
    if (classified.empty()) return true;
    // A new section goes at the end, after a blank line, as a first key
    // makes one; a name no header can hold is refused as there.
    const std::string name(trimmed(section));
    if (name.empty() || name.find_first_of("\r\n]") != std::string::npos) return false;
    Section& added = appendSection(name);
    added.lines = std::move(classified);
    added.index();
    return true;
}

std::optional<IniDocument::KeyText> IniDocument::keyText(std::string_view text) {
    const Line line = classify(std::string(text));
    if (line.kind != LineKind::Key) return std::nullopt;
    return KeyText{line.name, std::string(text.substr(text.find('=') + 1))};
}

std::string IniDocument::valueOf(std::string_view text) {
    std::string_view value = trimmed(text);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace qel::settings
