// Takes one line of a panel file apart: words up to a blank, or exactly n
// bytes (so a counted text may hold blanks); one blank after a token is
// skipped. At the end of the line every token is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::guiio {

class PanelTokenizer {
public:
    explicit PanelTokenizer(std::string_view line) : line_(line) {}

    std::string_view word();
    // Exactly count bytes, fewer when the line ends first.
    std::string_view bytes(std::size_t count);
    // A decimal length word and that many bytes; empty when the length is
    // negative, not a number, or longer than what is left of the line.
    std::optional<std::string> counted();
    // The word as signed decimal; 0 when it is no number.
    std::int64_t number() { return toNumber(word()); }
    // One byte read as a signed decimal digit.
    std::int64_t digit() { return toNumber(bytes(1)); }
    bool atEnd() const { return position_ >= line_.size(); }
    void restart() { position_ = 0; }

    static std::int64_t toNumber(std::string_view token);
    // Lower- or upper-case hexadecimal without a prefix; empty for anything
    // else or a value over 32 bits.
    static std::optional<std::uint32_t> toHex(std::string_view token);

private:
    void skipBlank();

    std::string_view line_;
    std::size_t position_ = 0;
};

}  // namespace qel::guiio
