/*
 * Formats text in the manner of printf for a macro program, taking values from the machine's
 * service arguments. MacroFormat walks the format, copies ordinary characters and starts a
 * Conversion at each percent sign that is not doubled or last. The format position, the argument
 * index and the output are shared by reference, so each conversion continues where the previous
 * one stopped. The result holds the limited text together with the full length it would have had.
 */
#include "addins/macro/services/macro_format.h"

#include "addins/macro/engine/macro_machine.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace qel::macro {
namespace {

constexpr std::size_t kMaxStringArgument = 1024;

// Keeps the first kMaxFormatOutput characters and counts them all; padding
// and a precision's zeros are counted without being built, so a huge width
// or precision costs nothing.
class Output {
public:
    void append(std::string_view text) {
        count_ += text.size();
        // The kept text does not grow past the limit, so this subtraction cannot wrap.
        const std::size_t room = kMaxFormatOutput - text_.size();
        text_.append(text.substr(0, std::min(room, text.size())));
    }
    void fill(std::uint64_t n, char c) {
        count_ += n;
        const std::size_t room = kMaxFormatOutput - text_.size();
        // The minimum is taken in 64 bits before narrowing, so a huge count is not cut down to a
        // wrong one.
        text_.append(std::size_t(std::min<std::uint64_t>(room, n)), c);
    }
    // Moves the text out, so the object is finished after this call.
    FormattedText result() && { return {std::move(text_), count_}; }

private:
    std::string text_;
    std::uint64_t count_ = 0;
};

std::string digitsOf(std::uint32_t value, unsigned base, bool upper) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    // The loop runs at least once, so 0 gives "0". For 26 in base 16 it finds "a", then puts "1"
    // in front: "1a".
    do {
        digits.insert(digits.begin(), symbols[value % base]);
        value /= base;
    } while (value);
    return digits;
}

// Lives for a single conversion, so flags, width and precision start fresh each time, while the
// references advance the caller's position and argument index.
class Conversion {
public:
    Conversion(MacroMachine& machine, std::string_view format, std::size_t& at, int& next, Output& out)
        : m_(machine), f_(format), at_(at), next_(next), out_(out) {}

    void run();

private:
    std::uint32_t argument() { return m_.ServiceArgument(next_++); }
    bool more() const { return at_ < f_.size(); }
    char peek() const { return f_[at_]; }
    // A converted value: sign or base prefix, the precision's zeros, the
    // digits or text.
    struct Field {
        std::string prefix;
        std::uint64_t zeros = 0;
        std::string body;
    };
    void number(char letter);
    void pad(const Field& field, bool zeroAllowed);

    MacroMachine& m_;
    std::string_view f_;
    std::size_t& at_;
    int& next_;
    Output& out_;
    bool left_ = false, plus_ = false, space_ = false, alternate_ = false, zero_ = false;
    std::uint64_t width_ = 0;
    std::optional<std::uint64_t> precision_;
};

// Reads flags, one zero, width, precision and letter in that fixed order. A flag after the zero is
// not recognised: "%0-5d" prints "-5d" and takes no argument.
void Conversion::run() {
    for (; more(); ++at_) {
        const char c = peek();
        if (c == '-') left_ = true;
        else if (c == '+') plus_ = true;
        else if (c == ' ') space_ = true;
        else if (c == '#') alternate_ = true;
        else break;
    }
    if (more() && peek() == '0') {
        zero_ = true;
        ++at_;
    }
    if (more() && peek() == '*') {
        ++at_;
        // The width is taken from the arguments ahead of the value. A negative one means left
        // alignment: -8 gives width 8. Negating in 64 bits also covers the lowest 32-bit number.
        const auto w = static_cast<std::int32_t>(argument());
        if (w < 0) left_ = true;
        width_ = w < 0 ? std::uint64_t(-std::int64_t(w)) : std::uint64_t(w);
    } else {
        while (more() && peek() >= '0' && peek() <= '9') {
            // The cap keeps a long row of digits from overflowing: the limit times ten plus nine
            // still fits 64 bits.
            width_ = std::min<std::uint64_t>(width_ * 10 + std::uint64_t(peek() - '0'), 0xFFFFFFFF);
            ++at_;
        }
    }
    if (more() && peek() == '.') {
        ++at_;
        if (more() && peek() == '*') {
            ++at_;
            const auto p = static_cast<std::int32_t>(argument());
            // A negative precision counts as none given, whereas a point without digits, below,
            // means precision 0.
            if (p >= 0) precision_ = std::uint64_t(p);
        } else {
            std::uint64_t p = 0;
            while (more() && peek() >= '0' && peek() <= '9') {
                p = std::min<std::uint64_t>(p * 10 + std::uint64_t(peek() - '0'), 0xFFFFFFFF);
                ++at_;
            }
            precision_ = p;
        }
    }
    // A format that ends here prints nothing for this conversion, though arguments taken by a star
    // remain used.
    if (!more()) return;
    const char letter = peek();
    switch (letter) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            ++at_;
            number(letter);
            return;
        case 'c': {
            ++at_;
            // Precision and the zero flag have no effect on a character, and a zero byte is kept
            // as one character.
            pad({{}, 0, std::string(1, static_cast<char>(argument() & 0xFF))}, false);
            return;
        }
        case 's': {
            ++at_;
            const std::uint32_t address = argument();
            // The precision limits how much is read from the program's memory: "%.3s" of "abcdef"
            // reads "abc". Without one the read stops at 1024 characters.
            const std::size_t limit = precision_ ? std::size_t(std::min<std::uint64_t>(*precision_, kMaxStringArgument))
                                                 : kMaxStringArgument;
            pad({{}, 0, m_.readText(address, limit)}, false);
            return;
        }
        // The position stays on the character, but flags and width before it are dropped. So "%5q"
        // prints "q", and "%ld" prints "ld" without taking an argument.
        default:
            // Not a conversion: the character is copied as ordinary text.
            return;
    }
}

void Conversion::number(char letter) {
    const std::uint32_t raw = argument();
    const bool isSigned = letter == 'd' || letter == 'i';
    const bool negative = isSigned && static_cast<std::int32_t>(raw) < 0;
    // Unsigned subtraction gives the magnitude even of 0x80000000, which has no positive signed
    // counterpart: the digits are 2147483648.
    const std::uint32_t magnitude = negative ? 0u - raw : raw;
    Field field;
    // Precision 0 with value 0 leaves the field empty, without sign or prefix; only the width's
    // padding is printed.
    if (!(precision_ && *precision_ == 0 && raw == 0)) {
        const unsigned base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
        field.body = digitsOf(magnitude, base, letter == 'X');
        if (isSigned || letter == 'u') {
            if (negative) field.prefix = "-";
            else if (plus_) field.prefix = "+";
            else if (space_) field.prefix = " ";
        } else if (alternate_ && raw != 0) {
            field.prefix = letter == 'o' ? "0" : (letter == 'x' ? "0x" : "0X");
        }
        // The precision's zeros are counted, never built: a precision may
        // ask for four thousand million of them.
        const std::size_t length = field.prefix.size() + field.body.size();
        // The prefix counts towards the precision: for "%.5d" of -42 the length is 3, so two zeros
        // give "-0042".
        if (precision_ && length < *precision_) field.zeros = *precision_ - length;
    }
    // Zeros fill the width only for a plain value: "%05d" of 42 gives "00042", but -42 gets two
    // spaces and then "-42".
    const bool zeroAllowed = zero_ && !precision_ && !plus_ && !space_ && !alternate_ && !negative;
    pad(field, zeroAllowed);
}

void Conversion::pad(const Field& field, bool zeroAllowed) {
    const std::uint64_t length = field.prefix.size() + field.zeros + field.body.size();
    // A field longer than the width is not cut. For "%-6.3d" of 7 the length is 3, so "007" is
    // followed by three spaces.
    const std::uint64_t missing = length < width_ ? width_ - length : 0;
    const bool zeros = zeroAllowed && !left_;
    if (!left_ && !zeros) out_.fill(missing, ' ');
    out_.append(field.prefix);
    if (zeros) out_.fill(missing, '0');
    out_.fill(field.zeros, '0');
    out_.append(field.body);
    if (left_) out_.fill(missing, ' ');
}

}  // namespace

FormattedText MacroFormat(MacroMachine& machine, std::uint32_t formatAddress, int firstArgument) {
    const std::string format = machine.readText(formatAddress, kMaxFormatOutput);
    Output out;
    int next = firstArgument;
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if (c != '%') {
            out.append(std::string_view(&format[at], 1));
            ++at;
            continue;
        }
        ++at;
        // A single percent sign at the very end prints nothing.
        if (at >= format.size()) break;
        if (format[at] == '%') {
            out.append("%");
            ++at;
            continue;
        }
        // The percent sign has already been passed, so the loop moves on even when the conversion
        // consumes nothing.
        Conversion(machine, format, at, next, out).run();
    }
    return std::move(out).result();
}

}  // namespace qel::macro
