/*
 * Walks a cursor over one line of text and hands out tokens, each taken from where the last one
 * stopped. Calls must therefore follow the order of the fields in the line. word and bytes return
 * views into the caller's text, which must outlive them, while counted returns a copy.
 */
#include "addins/guiio/model/panel_tokenizer.h"

#include <charconv>

namespace qel::guiio {

void PanelTokenizer::skipBlank() {
    // Skips one blank only, so a second one yields an empty word and an empty field keeps its
    // place.
    if (position_ < line_.size() && line_[position_] == ' ') ++position_;
}

std::string_view PanelTokenizer::word() {
    if (position_ >= line_.size()) return {};
    const std::size_t end = line_.find(' ', position_);
    const std::size_t stop = end == std::string_view::npos ? line_.size() : end;
    const std::string_view token = line_.substr(position_, stop - position_);
    position_ = stop;
    skipBlank();
    return token;
}

std::string_view PanelTokenizer::bytes(std::size_t count) {
    if (position_ >= line_.size()) return {};
    const std::string_view token = line_.substr(position_, count);
    position_ += token.size();
    skipBlank();
    return token;
}

std::optional<std::string> PanelTokenizer::counted() {
    const std::string_view lengthWord = word();
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(lengthWord.data(), lengthWord.data() + lengthWord.size(), length);
    if (error != std::errc() || end != lengthWord.data() + lengthWord.size() || length < 0) return std::nullopt;
    // Checked before bytes, which would silently return a shorter text.
    if (std::uint64_t(length) > line_.size() - std::min(position_, line_.size())) return std::nullopt;
    return std::string(bytes(std::size_t(length)));
}

std::int64_t PanelTokenizer::toNumber(std::string_view token) {
    // std::from_chars accepts a minus sign but no plus.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)end;
    // Trailing characters are ignored, so "12ab" gives 12; a value too large for 64 bits gives 0.
    return error == std::errc() ? value : 0;
}

std::optional<std::uint32_t> PanelTokenizer::toHex(std::string_view token) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
    // The whole token must be used up: "0x10" stops at the x and is refused.
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

}  // namespace qel::guiio
