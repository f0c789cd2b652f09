#pragma once
// Fixed-width upper-case hexadecimal fields, the only number format the
// monitor protocol knows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::sim {

// Appends value as exactly `digits` upper-case digits; high digits that do not
// fit are dropped, as the host does with its own fields.
void appendHex(std::string& out, uint32_t value, int digits);

std::optional<int> hexDigitValue(char c);

// Walks the argument text of one command. Every read is bounds-checked; a
// failed read leaves the reader marked as failed so that a handler can parse
// a whole format and test once.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    uint32_t hex(int digits);
    char character();
    void expect(char c);
    bool atEnd() const { return pos_ == text_.size(); }
    bool ok() const { return ok_; }
    // The whole text was one well-formed set of fields.
    bool complete() const { return ok_ && atEnd(); }
    std::size_t remaining() const { return text_.size() - pos_; }
    std::optional<char> peek() const;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace qel::sim
