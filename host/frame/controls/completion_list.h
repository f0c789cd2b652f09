// The names a field completes from, and which of them fit what was typed:
// an entry fits when it starts with the typed text exactly (case counts).
// Each entry may carry a 32-bit value in one of two data sets (the combo
// box uses the first for functions, the second for source files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

class CompletionList {
public:
    std::vector<std::string> full;
    std::vector<std::uint32_t> dataA, dataB;
    bool useA = false, useB = false;

    // The matches, first only when asked; the matched data follows them.
    int buildMatches(const std::string& typed, std::vector<std::string>& matches, bool firstOnly);
    const std::vector<std::uint32_t>& matchedA() const { return matchedA_; }
    const std::vector<std::uint32_t>& matchedB() const { return matchedB_; }
    void clearMatchedData();

    void rewind() { readPosition_ = 0; }
    // 1 and the next entry, or 0 and an empty text past the end.
    int next(std::string& entry);

    static bool isMatch(const std::string& typed, const std::string& entry);
    // Whether the text last handled starts with the typed text: the user
    // deleted characters or changed nothing at the end.
    bool isShortening(const std::string& typed) const;

    // The data to give entry i of the full list, and of match i.
    bool hasData() const { return useA || useB; }
    std::uint32_t fullData(std::size_t i) const;
    std::uint32_t matchData(std::size_t i) const;

    std::string lastText;

private:
    std::size_t readPosition_ = 0;
    std::vector<std::uint32_t> matchedA_, matchedB_;
};

}  // namespace qel::host
