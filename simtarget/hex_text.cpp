/*
 * Formats and parses fixed-width hexadecimal text; the reads share one position and one ok_ flag,
 * which no function here sets back to true after a failure.
 */
#include "simtarget/hex_text.h"

namespace qel::sim {

void appendHex(std::string& out, uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Most significant digit first: 0x1A3 with two digits gives "A3".
    for (int i = digits - 1; i >= 0; --i)
        out.push_back(kDigits[(value >> (4 * i)) & 0xF]);
}

// Lower-case letters are rejected.
std::optional<int> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

uint32_t FieldReader::hex(int digits) {
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        if (!ok_ || pos_ >= text_.size()) {
            ok_ = false;
            return 0;
        }
        auto d = hexDigitValue(text_[pos_]);
        if (!d) {
            ok_ = false;
            return 0;
        }
        // "1F" builds 1, then 0x1F.
        value = (value << 4) | static_cast<uint32_t>(*d);
        ++pos_;
    }
    return value;
}

char FieldReader::character() {
    if (!ok_ || pos_ >= text_.size()) {
        ok_ = false;
        return '\0';
    }
    return text_[pos_++];
}

void FieldReader::expect(char c) {
    // The character is used up even when it does not match.
    if (character() != c) ok_ = false;
}

std::optional<char> FieldReader::peek() const {
    // Looking ahead never marks the reader as failed.
    if (!ok_ || pos_ >= text_.size()) return std::nullopt;
    return text_[pos_];
}

}  // namespace qel::sim
