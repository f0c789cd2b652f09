/*
 * Builds error messages by copying a template and putting parameter values in place of its
 * placeholders. Both public functions write through BoundedText, which alone enforces the length
 * limit, and call take last, because it moves the text out.
 */
#include "targetgui/errtemplate/error_template.h"

#include <charconv>

namespace qel::targetgui {
namespace {

// Collects the message up to the display limit and drops the rest.
class BoundedText {
public:
    void append(std::string_view part) {
        // The text never grows past the limit, so this subtraction cannot wrap below zero.
        const std::size_t room = kMaxErrorTextLength - text_.size();
        if (part.size() > room) {
            part = part.substr(0, room);
            cut_ = true;
        }
        text_.append(part);
    }
    void append(char c) { append(std::string_view(&c, 1)); }

    template <typename Number>
    void appendNumber(Number value, int base) {
        // Enough for the 32-bit values passed here: the longest, -2147483648, has 11 characters.
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
        append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }

    std::string take() {
        if (cut_) dropPartialCharacter();
        return std::move(text_);
    }

private:
    // A cut may split a UTF-8 sequence; a half character would show as garbage.
    void dropPartialCharacter() {
        // Steps back over at most three continuation bytes to reach the lead byte of the last
        // character.
        std::size_t continuation = 0;
        std::size_t i = text_.size();
        while (i > 0 && continuation < 3 && (static_cast<unsigned char>(text_[i - 1]) & 0xC0) == 0x80) {
            --i;
            ++continuation;
        }
        if (i == 0) return;
        const auto lead = static_cast<unsigned char>(text_[i - 1]);
        std::size_t length = 1;
        if ((lead & 0xE0) == 0xC0) length = 2;
        else if ((lead & 0xF0) == 0xE0) length = 3;
        else if ((lead & 0xF8) == 0xF0) length = 4;
        // If E3 81 is left of a three-byte character, continuation is 1 and 1 + 1 < 3, so both
        // bytes go. A complete character stays.
        if (length > 1 && continuation + 1 < length) text_.resize(i - 1);
    }

    std::string text_;
    bool cut_ = false;
};

}  // namespace

std::string fillErrorTemplate(std::string_view format, std::span<const ErrorParameter> values) {
    BoundedText out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A "%" at the very end gets a null letter and is copied as plain text.
        const char letter = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c != '%' || (letter != 'd' && letter != 'x' && letter != 's')) {
            out.append(c);
            continue;
        }
        const ErrorParameter slot = next < values.size() ? values[next] : ErrorParameter{};
        ++next;
        // Skips the letter, which would otherwise be copied after the value.
        ++i;
        if (letter == 'd') out.appendNumber(static_cast<std::int32_t>(slot.value), 10);
        else if (letter == 'x') out.appendNumber(slot.value, 16);
        else out.append(slot.text);
    }
    return out.take();
}

std::string unknownErrorText(std::uint32_t number) {
    BoundedText out;
    out.append("internal error (");
    // Shown as signed, like "%d": FFFFFFFFH appears as -1.
    out.appendNumber(static_cast<std::int32_t>(number), 10);
    out.append(")");
    return out.take();
}

}  // namespace qel::targetgui
