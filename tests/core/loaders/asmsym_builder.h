// Builds assembler symbol files line by line, one method per directive, in
// the layout the symbol-file reader reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::core::loaders::test {

class AsmSymBuilder {
public:
    // "LABEL", "SYMBOL", or a bit-symbol word pair such as "BIT SYMBOL".
    AsmSymBuilder& global(const std::string& kind, const std::vector<std::string>& lines);
    AsmSymBuilder& local(const std::string& kind, const std::string& key, const std::vector<std::string>& lines);
    AsmSymBuilder& func(const std::string& id, const std::string& name, const std::string& key,
                        const std::string& start, const std::string& end);
    AsmSymBuilder& source(const std::string& functionId, const std::string& name,
                          const std::vector<std::string>& lines);
    AsmSymBuilder& language(const std::string& word);
    AsmSymBuilder& pointer(const std::string& rest);
    AsmSymBuilder& call(const std::vector<std::string>& lines);
    // Section lines: "key name object REL|ABS attributes start size".
    AsmSymBuilder& section(const std::vector<std::string>& lines);
    AsmSymBuilder& line(const std::string& text);

    // The file's text; CRLF line ends and a closing 0x1A on request.
    std::string text(bool crlf = false, bool endMark = false) const;
    void write(const std::string& path, bool crlf = false, bool endMark = false) const;

private:
    std::string text_;
};

}  // namespace qel::core::loaders::test
