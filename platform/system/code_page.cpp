/*
 * Converts a whole text in a single iconv call, in either direction, and gives all of it or
 * nothing.
 */
#include "platform/system/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace qel::system {

namespace {

constexpr const char* kShiftJis = "CP932";

std::optional<std::string> convert(const char* to, const char* from, std::string_view text) {
    iconv_t converter = iconv_open(to, from);
    // A conversion the system's iconv does not offer looks to the caller just like text that
    // cannot be converted.
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<char> in(text.begin(), text.end());
    // Neither direction more than triples the size.
    std::vector<char> out(text.size() * 3 + 4);
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // An invalid character, or a double-byte one broken off at the end, gives -1. The part
    // converted before it is dropped.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    return std::string(out.data(), out.size() - outLeft);
}

}  // namespace

std::optional<std::string> utf8ToShiftJis(std::string_view text) { return convert(kShiftJis, "UTF-8", text); }

std::optional<std::string> shiftJisToUtf8(std::string_view bytes) { return convert("UTF-8", kShiftJis, bytes); }

}  // namespace qel::system
