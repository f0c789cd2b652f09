/*
 * Decodes the format's bytes, numbers, names and values from a file through a buffered window.
 * Reading goes through peek(), which reloads the window when the position lies outside it, and
 * byte(), which also advances. At the end of the file peek() returns nothing, while byte() and the
 * decoders that need another byte throw Ieee695FormatError.
 */
#include "core/loaders/ieee695/ieee695_input.h"

#include "core/loaders/ieee695/ieee695_codes.h"

namespace qel::core::loaders::ieee695 {

Ieee695Input::Ieee695Input(std::FILE* file, std::uint64_t fileSize, std::uint64_t offset)
    : file_(file), size_(fileSize), start_(offset), at_(offset) {}

bool Ieee695Input::inWindow() const {
    // The first test matters after unread(), which can step in front of the window; the unsigned
    // subtraction would then wrap around.
    return at_ >= windowStart_ && at_ - windowStart_ < window_.count();
}

void Ieee695Input::moveWindow() {
    window_ = BufferedFileReader(file_, static_cast<long>(at_), kWindow);
    windowStart_ = at_;
}

std::optional<std::uint8_t> Ieee695Input::peek() {
    if (at_ >= size_) return std::nullopt;
    if (!inWindow()) {
        moveWindow();
        // A file that shrank under the reader ends here.
        if (!inWindow()) return std::nullopt;
    }
    return window_.data()[at_ - windowStart_];
}

bool Ieee695Input::fieldFollows() {
    const auto next = peek();
    return next && *next < record::kFirstCode;
}

std::uint8_t Ieee695Input::byte() {
    const auto next = peek();
    if (!next) throw Ieee695FormatError();
    ++at_;
    return *next;
}

void Ieee695Input::expect(std::uint8_t expected) {
    if (byte() != expected) throw Ieee695FormatError();
}

void Ieee695Input::unread() {
    // The position never goes back past the offset where the reader started.
    if (at_ > start_) --at_;
}

// A byte up to 0x7F is the number itself, and 0x81 to 0x84 announce one to four bytes, high byte
// first: 82 01 F4 gives 500. Letters lose their high bit, and other bytes, record codes among
// them, come back unchanged.
std::uint32_t Ieee695Input::number() {
    const std::uint8_t b = byte();
    if (b <= 0x7F) return b;
    if (b == 0x80 || b == 0xC0) return 0;
    if (b >= 0x81 && b <= 0x84) {
        std::uint32_t value = 0;
        for (int i = 0; i < b - 0x80; ++i) value = value << 8 | byte();
        return value;
    }
    // Five to eight bytes do not fit the reader's 32-bit values; taking the
    // prefix as a value would read the number's bytes as the next fields.
    if (b >= 0x85 && b <= 0x88) throw Ieee695FormatError();
    if (b >= 0xC1 && b <= 0xDA) return b - 0x80u;
    return b;
}

void Ieee695Input::skipNumbers(int count) {
    for (int i = 0; i < count; ++i) number();
}

std::string Ieee695Input::name() {
    const std::uint8_t first = byte();
    std::size_t length = first;
    if (first == 0xDE) {
        length = byte();
    } else if (first == 0xDF) {
        length = static_cast<std::size_t>(byte()) << 8;
        length |= byte();
    }
    // Checked before the text is reserved, so a damaged length cannot cause a large allocation.
    // The prefix DF 01 02 means 258 characters.
    if (length > kLongestName || length > bytesLeft()) throw Ieee695FormatError();
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(byte()));
    return text;
}

// A later number replaces an earlier one, and function codes other than negate have no effect. The
// bytes 05 A3 give 0xFFFFFFFB, which is -5 in 32 bits. The byte that ends the value stays unread
// for the caller.
std::uint32_t Ieee695Input::value() {
    std::uint32_t value = 0;
    for (;;) {
        const auto next = peek();
        if (!next || *next >= record::kFirstCode || *next == kValueStop) return value;
        if (*next >= 0xA0 && *next <= 0xBF) {
            byte();
            if (*next == kNegate) value = 0u - value;
        } else if (*next >= 0xC0 && *next <= 0xDA) {
            byte();
        } else {
            value = number();
        }
    }
}

// Lets a caller reject a count from the file before it allocates or loops for it.
void Ieee695Input::requireCount(std::uint64_t count) {
    if (count > bytesLeft()) throw Ieee695FormatError();
}

}  // namespace qel::core::loaders::ieee695
