// The symbol file's text with a read position: the tokenizer, words, the
// numbers words hold, and moving by lines. Nothing reads past the end, and
// every token taken before the end moves the position on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/loaders/asmsym/asmsym_directives.h"

namespace qel::core::loaders::asmsym {

class AsmSymText {
public:
    explicit AsmSymText(std::string text) : text_(std::move(text)) {}

    std::size_t size() const { return text_.size(); }
    std::size_t position() const { return at_; }
    void rewind(std::size_t position) { at_ = position; }
    bool atEnd() const { return at_ >= text_.size(); }
    // The character at the position; 0 at the end.
    char peek() const { return atEnd() ? '\0' : text_[at_]; }

    AsmSymToken nextToken();
    // The word of the last Word or ParenWord token.
    const std::string& word() const { return word_; }

    // The next word of the line: it starts after blanks and ends before a
    // blank, a line feed, "-" or ")"; empty where none is.
    std::string readWord();
    // Past the next line feed.
    void skipLine();
    // True while the next line is one of the block's own, not a directive.
    bool blockLineFollows() const { return !atEnd() && text_[at_] != '#'; }
    // Skips blanks; true when nothing but the line's end follows.
    bool lineEnds();

    // Hexadecimal and decimal words: the value of the leading digits, 0
    // without any, the largest value where the digits go beyond it.
    static std::uint32_t hex(std::string_view word);
    static std::uint32_t decimal(std::string_view word);

private:
    void skipBlanks();

    std::string text_;
    std::size_t at_ = 0;
    std::string word_;
};

}  // namespace qel::core::loaders::asmsym
