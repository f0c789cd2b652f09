#include "platform/settings/ini_document.h"

#include "platform/settings/ascii_case.h"

namespace qel::settings {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

std::string_view withoutQuotes(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniDocument::Line IniDocument::classify(std::string text) {
    Line line;
    line.text = std::move(text);
    const std::string_view body = trim(line.text);
    if (body.empty() || body.front() == ';') return line;
    if (body.front() == '[') {
        // A header without its closing bracket still opens a section, as the
        // files stored settings were written for have always been read.
        std::string_view inner = body.substr(1);
        if (const auto close = inner.rfind(']'); close != std::string_view::npos)
            inner = inner.substr(0, close);
        line.kind = LineKind::Section;
        line.name = std::string(trim(inner));
        return line;
    }
    if (const auto eq = body.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = std::string(trim(body.substr(0, eq)));
        line.rawValue = std::string(trim(body.substr(eq + 1)));
    }
    return line;
}

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    std::size_t pos = 0;
    bool firstBreak = true;
    while (pos < text.size()) {
        const auto nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        if (nl != std::string_view::npos && firstBreak) {
            doc.crlf_ = !raw.empty() && raw.back() == '\r';
            firstBreak = false;
        }
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        doc.lines_.push_back(classify(std::string(raw)));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return doc;
}

std::string IniDocument::serialise() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += eol;
    }
    return out;
}

std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::Section) ++i;
    return i;
}

std::optional<IniDocument::SectionRange> IniDocument::findSection(std::string_view section) const {
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Section && equalsIgnoringCase(lines_[i].name, wanted))
            return SectionRange{i, sectionEnd(i)};
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const std::string_view wanted = trim(key);
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (lines_[i].kind == LineKind::Key && equalsIgnoringCase(lines_[i].name, wanted))
            return std::string(withoutQuotes(lines_[i].rawValue));
    return std::nullopt;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_)
        if (line.kind == LineKind::Section) names.push_back(line.name);
    return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    const auto range = findSection(section);
    if (!range) return names;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (lines_[i].kind == LineKind::Key) names.push_back(lines_[i].name);
    return names;
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = trim(section);
    const std::string_view keyName = trim(key);
    if (sectionName.empty() || keyName.empty()) return false;
    if (hasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos) return false;
    if (hasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == ';' || keyName.front() == '[')
        return false;
    if (hasLineBreak(value)) return false;

    auto keyLine = [&](std::string_view name) {
        std::string text(name);
        text += '=';
        text += value;
        return classify(std::move(text));
    };

    const auto range = findSection(sectionName);
    if (!range) {
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back(classify({}));
        lines_.push_back(classify("[" + std::string(sectionName) + "]"));
        lines_.push_back(keyLine(keyName));
        return true;
    }
    std::size_t insertAt = range->header + 1;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (lines_[i].kind != LineKind::Key) continue;
        if (equalsIgnoringCase(lines_[i].name, keyName)) {
            // Keep the key's spelling as the file has it.
            lines_[i] = keyLine(lines_[i].name);
            return true;
        }
        insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt), keyLine(keyName));
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const auto range = findSection(section);
    if (!range) return false;
    const std::string_view wanted = trim(key);
    // Every line of the key goes, so that no older duplicate shows through.
    bool removed = false;
    std::size_t end = range->end;
    for (std::size_t i = range->header + 1; i < end;) {
        if (lines_[i].kind == LineKind::Key && equalsIgnoringCase(lines_[i].name, wanted)) {
            lines_.erase(lines_.begin() + std::ptrdiff_t(i));
            --end;
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool IniDocument::removeSection(std::string_view section) {
    bool removed = false;
    while (const auto range = findSection(section)) {
        lines_.erase(lines_.begin() + std::ptrdiff_t(range->header),
                     lines_.begin() + std::ptrdiff_t(range->end));
        removed = true;
    }
    return removed;
}

}  // namespace qel::settings
