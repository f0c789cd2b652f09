/*
 * Collects the text of an assembler symbol file in one string and hands it out or writes it to
 * disk. The directive methods append through line() and return the builder, so calls chain and
 * blocks stand in the order of the calls. Words are not checked, so tests can also build malformed
 * files.
 */
#include "asmsym_builder.h"

#include <fstream>

namespace qel::core::loaders::test {

AsmSymBuilder& AsmSymBuilder::line(const std::string& text) {
    text_ += text + "\n";
    return *this;
}

AsmSymBuilder& AsmSymBuilder::global(const std::string& kind, const std::vector<std::string>& lines) {
    line("#GLOBAL " + kind);
    for (const auto& l : lines) line(l);
    return *this;
}

AsmSymBuilder& AsmSymBuilder::local(const std::string& kind, const std::string& key,
                                    const std::vector<std::string>& lines) {
    line("#LOCAL " + kind + " " + key);
    for (const auto& l : lines) line(l);
    return *this;
}

AsmSymBuilder& AsmSymBuilder::func(const std::string& id, const std::string& name, const std::string& key,
                                   const std::string& start, const std::string& end) {
    // The fixed X fills the word between the start and end addresses.
    return line("#FUNC " + id + " " + name + " " + key + " " + start + " X " + end);
}

AsmSymBuilder& AsmSymBuilder::source(const std::string& functionId, const std::string& name,
                                     const std::vector<std::string>& lines) {
    line("#SOURCE " + functionId + " " + name);
    for (const auto& l : lines) line(l);
    return *this;
}

AsmSymBuilder& AsmSymBuilder::language(const std::string& word) { return line("#LANGUAGE " + word); }

AsmSymBuilder& AsmSymBuilder::pointer(const std::string& rest) { return line("#POINTER " + rest); }

AsmSymBuilder& AsmSymBuilder::call(const std::vector<std::string>& lines) {
    line("#CALL");
    for (const auto& l : lines) line(l);
    return *this;
}

AsmSymBuilder& AsmSymBuilder::section(const std::vector<std::string>& lines) {
    line("#SECTION 1");
    for (const auto& l : lines) line(l);
    return *this;
}

// Line ends are stored as plain \n and converted here, so one builder can give both forms. The end
// mark follows the last line end.
std::string AsmSymBuilder::text(bool crlf, bool endMark) const {
    std::string out;
    for (const char c : text_) {
        if (c == '\n' && crlf) out += '\r';
        out += c;
    }
    if (endMark) out += '\x1A';
    return out;
}

void AsmSymBuilder::write(const std::string& path, bool crlf, bool endMark) const {
    // Binary mode keeps the platform from translating line ends, so the file holds exactly the
    // bytes of text().
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text(crlf, endMark);
}

}  // namespace qel::core::loaders::test
