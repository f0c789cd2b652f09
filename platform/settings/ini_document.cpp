/*
 * Holds a private-profile text as a preamble and a run of sections, each a header with the lines
 * up to the next one. Parsing cuts the text at line feeds, sorts each line into section header,
 * key or other, and then builds the name indexes that look-ups go through. Edits change the stored
 * lines, and serialising joins them again with their line ends. The indexes hold positions, not
 * pointers, so an edit that shifts lines or sections must rebuild the index over them before the
 * next look-up.
 */
#include "platform/settings/ini_document.h"

#include "platform/settings/ascii_case.h"
#include "platform/settings/settings_read_record.h"

#include <utility>

namespace qel::settings {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    // Text of blanks alone has to leave here, because substr with npos as its start throws.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

std::string_view withoutQuotes(std::string_view s) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    // Only the outer pair goes: "a"b" gives a"b.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Parsing and editing both make their lines here, so the name and raw value always agree with the
// text. The trimmed view looks into line.text and may be taken only after the move.
IniDocument::Line IniDocument::classify(std::string text, LineEnd end) {
    Line line;
    line.text = std::move(text);
    line.end = end;
    const std::string_view body = trim(line.text);
    // Tested before the search for '=', so that "; a=1" stays a comment and never becomes a key.
    if (body.empty() || body.front() == ';') return line;
    if (body.front() == '[') {
        // A header without its closing bracket still opens a section, as the
        // files stored settings were written for have always been read.
        std::string_view inner = body.substr(1);
        // The last bracket closes the header, so "[a]b] c" names the section "a]b" and what
        // follows is dropped.
        if (const auto close = inner.rfind(']'); close != std::string_view::npos)
            inner = inner.substr(0, close);
        line.kind = LineKind::Section;
        line.name = std::string(trim(inner));
        return line;
    }
    // Splits at the first '=', so "a = b=c" gives the name "a" and the raw value "b=c". Quotes
    // stay in the raw value until it is looked up.
    if (const auto eq = body.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = std::string(trim(body.substr(0, eq)));
        line.rawValue = std::string(trim(body.substr(eq + 1)));
    }
    return line;
}

std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) {
        // Each byte is folded before it is mixed in, since names that FoldedEqual calls equal must
        // hash alike. The cast keeps a byte above 127 from being sign-extended into the upper
        // bits.
        hash ^= static_cast<unsigned char>(asciiLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    return equalsIgnoringCase(a, b);
}

// try_emplace leaves an entry already there alone, so the first of several equal names wins.
// Needed after any change that moves or removes key lines.
void IniDocument::Section::index() {
    firstKey.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Key) firstKey.try_emplace(lines[i].name, i);
}

// The pointer looks into the section's lines and holds only until they are next changed.
const IniDocument::Line* IniDocument::Section::findKey(std::string_view key) const {
    const auto it = firstKey.find(trim(key));
    return it == firstKey.end() ? nullptr : &lines[it->second];
}

void IniDocument::indexSections() {
    firstSection_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) firstSection_.try_emplace(sections_[i].header.name, i);
}

const IniDocument::Section* IniDocument::findSection(std::string_view section) const {
    const auto it = firstSection_.find(trim(section));
    return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::findSection(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).findSection(section));
}

// A last section without lines ends in its own header. serialise compares the address given here,
// so it must be that of the stored line, not of a copy.
const IniDocument::Line* IniDocument::lastLine() const {
    if (sections_.empty()) return preamble_.empty() ? nullptr : &preamble_.back();
    const Section& last = sections_.back();
    return last.lines.empty() ? &last.header : &last.lines.back();
}

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        LineEnd end = LineEnd::None;
        if (nl != std::string_view::npos) {
            end = LineEnd::Lf;
            // Only the one carriage return right before the line feed belongs to the line end:
            // "a\r\r\n" keeps "a\r" as its text.
            if (!raw.empty() && raw.back() == '\r') {
                raw.remove_suffix(1);
                end = LineEnd::CrLf;
            }
        }
        Line line = classify(std::string(raw), end);
        if (line.kind == LineKind::Section)
            doc.sections_.push_back(Section{std::move(line), {}, {}});
        else
            (doc.sections_.empty() ? doc.preamble_ : doc.sections_.back().lines).push_back(std::move(line));
        // Without this stop, npos + 1 would wrap to 0 and the loop would start over from the
        // beginning.
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    for (Section& section : doc.sections_) section.index();
    doc.indexSections();
    return doc;
}

std::string IniDocument::serialise() const {
    const Line* const last = lastLine();
    std::string out;
    // The line end of the line before, for a line a writer made.
    std::string_view before = "\n";
    // A line without an end of its own takes the previous one. When "b=2" is added to
    // "[s]\r\na=1", the old last line gains "\r\n" and the new line ends in "\r\n" too.
    auto put = [&](const Line& line) {
        std::string_view end = before;
        if (line.end == LineEnd::Lf) end = "\n";
        if (line.end == LineEnd::CrLf) end = "\r\n";
        // The file's last line has no end until a line follows it.
        if (line.end == LineEnd::None && &line == last) end = {};
        // A line feed alone after a carriage return would read back as
        // "\r\n", taking the carriage return from the line's text.
        if (end == "\n" && !line.text.empty() && line.text.back() == '\r') end = "\r\n";
        out += line.text;
        out += end;
        if (!end.empty()) before = end;
    };
    for (const Line& line : preamble_) put(line);
    for (const Section& section : sections_) {
        put(section.header);
        for (const Line& line : section.lines) put(line);
    }
    return out;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    // Recorded before the search, so that a look-up that finds nothing is recorded as well.
    if (!recordedFile_.empty()) recordSettingsRead(recordedFile_, section, key, ReadAs::Text, {});
    const Section* found = findSection(section);
    if (!found) return std::nullopt;
    const Line* line = found->findKey(key);
    if (!line) return std::nullopt;
    // Quotes come off after the blanks around them, so blanks inside the quotes survive.
    return std::string(withoutQuotes(line->rawValue));
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_) names.push_back(section.header.name);
    return names;
}

// Reads the first section of the name only, but lists a repeated key once for each of its lines.
std::vector<std::string> IniDocument::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* found = findSection(section);
    if (!found) return names;
    for (const Line& line : found->lines)
        if (line.kind == LineKind::Key) names.push_back(line.name);
    // Each key a walk over the names finds counts as read.
    if (!recordedFile_.empty())
        for (const std::string& name : names) recordSettingsRead(recordedFile_, section, name, ReadAs::Text, {});
    return names;
}

// All checks come before the first change, so a refusal leaves the document as it was.
bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = trim(section);
    const std::string_view keyName = trim(key);
    if (sectionName.empty() || keyName.empty()) return false;
    if (hasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos) return false;
    if (hasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == ';' || keyName.front() == '[')
        return false;
    if (hasLineBreak(value)) return false;

    // Builds the whole line anew: "  Key = old" becomes "Key=new", without the indent or the
    // blanks around '='.
    auto keyLine = [&](std::string_view name) {
        std::string text(name);
        text += '=';
        text += value;
        return classify(std::move(text));
    };

    Section* found = findSection(sectionName);
    if (!found) found = &appendSection(sectionName);
    std::vector<Line>& lines = found->lines;
    if (const auto it = found->firstKey.find(keyName); it != found->firstKey.end()) {
        // Keep the key's spelling and line end as the file has them.
        Line& line = lines[it->second];
        // Saved first, because the assignment below replaces the whole line, its end included.
        const LineEnd end = line.end;
        line = keyLine(line.name);
        line.end = end;
        return true;
    }
    // After the section's last key, before the comments and blank lines
    // that end it; no key moves, so the index stays as it is.
    std::size_t insertAt = lines.size();
    while (insertAt > 0 && lines[insertAt - 1].kind != LineKind::Key) --insertAt;
    // With the lines "a=1", "" and "; note", the search stops at 1 and the new key lands right
    // below "a=1". A section without keys takes it directly under its header.
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), keyLine(keyName));
    found->firstKey.try_emplace(lines[insertAt].name, insertAt);
    return true;
}

IniDocument::Section& IniDocument::appendSection(std::string_view name) {
    // The separating blank line joins the section before, whose index stays valid as no key moves.
    // Adding b/y=2 to "[a]\nx=1" gives "[a]\nx=1\n\n[b]\ny=2\n"; an empty document gets no blank
    // line.
    if (const Line* last = lastLine(); last && !trim(last->text).empty())
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(classify({}));
    // Growing the vector may move every section, so pointers from an earlier findSection no longer
    // hold after this call.
    sections_.push_back(Section{classify("[" + std::string(name) + "]"), {}, {}});
    firstSection_.try_emplace(sections_.back().header.name, sections_.size() - 1);
    return sections_.back();
}

// Works on the first section of the name only; a later section of that name keeps its keys.
bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    Section* found = findSection(section);
    if (!found) return false;
    const std::string_view wanted = trim(key);
    // Every line of the key goes, so that no older duplicate shows through.
    const auto removed = std::erase_if(found->lines, [&](const Line& line) {
        return line.kind == LineKind::Key && equalsIgnoringCase(line.name, wanted);
    });
    if (removed == 0) return false;
    // The lines after a removed one have moved up, so the stored positions are out of date.
    found->index();
    return true;
}

// Every section of the name goes, with its comments and blank lines; were only the first removed,
// the next one would answer look-ups in its place.
bool IniDocument::removeSection(std::string_view section) {
    if (!findSection(section)) return false;
    const std::string_view wanted = trim(section);
    std::erase_if(sections_, [&](const Section& s) { return equalsIgnoringCase(s.header.name, wanted); });
    indexSections();
    return true;
}

}  // namespace qel::settings
