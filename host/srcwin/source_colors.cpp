/*
 * Converts the shared source view colours to and from the comma-separated text of a "Color"
 * record. One table of member pointers sets the order for both directions, so values, setValues,
 * record and applyRecord agree on which number is which colour.
 */
#include "host/srcwin/source_colors.h"

#include <charconv>

namespace qel::srcwin {

namespace {

using Member = std::uint32_t SourceViewColors::*;
// Each text colour is followed by its background. Reordering entries would give the numbers of
// existing records to other colours, and a missing entry would leave a null member pointer that
// the loops then use.
constexpr std::array<Member, SourceViewColors::kCount> kOrder{
    &SourceViewColors::m_ColorPC,        &SourceViewColors::m_BkColorPC,
    &SourceViewColors::m_ColorShadowPC,  &SourceViewColors::m_BkColorShadowPC,
    &SourceViewColors::m_ColorText,      &SourceViewColors::m_BkColorText,
    &SourceViewColors::m_ColorMix,       &SourceViewColors::m_BkColorMix,
    &SourceViewColors::m_ColorCov,       &SourceViewColors::m_BkColorCov,
    &SourceViewColors::m_ColorCovNone,   &SourceViewColors::m_BkColorCovNone,
    &SourceViewColors::m_ColorCovUnkown, &SourceViewColors::m_BkColorCovUnkown,
    &SourceViewColors::m_ColorBP,        &SourceViewColors::m_BkColorBP,
};

}  // namespace

void SourceViewColors::SetDefaultColor(std::uint32_t windowText, std::uint32_t window) {
    *this = SourceViewColors{};
    // The assignment above has reset every colour, so those not named here return to their fixed
    // defaults.
    m_ColorText = m_ColorCovNone = m_ColorCovUnkown = windowText;
    m_BkColorText = m_BkColorMix = m_BkColorCovUnkown = window;
}

std::array<std::uint32_t, SourceViewColors::kCount> SourceViewColors::values() const {
    std::array<std::uint32_t, kCount> out{};
    for (std::size_t i = 0; i < kCount; ++i) out[i] = this->*kOrder[i];
    return out;
}

void SourceViewColors::setValues(const std::array<std::uint32_t, kCount>& values) {
    for (std::size_t i = 0; i < kCount; ++i) this->*kOrder[i] = values[i];
}

std::string SourceViewColors::record() const {
    std::string out;
    // The numbers are decimal: the default pair 0x000004 and 0x00FFFF starts the record as
    // "4,65535".
    for (std::uint32_t v : values()) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

bool SourceViewColors::applyRecord(const std::string& record) {
    // Parsing into a local array leaves the current colours untouched when a later number is bad.
    // Spaces around numbers are skipped; a sign, a missing comma or a number beyond 32 bits fails.
    std::array<std::uint32_t, kCount> parsed{};
    const char* p = record.data();
    const char* end = p + record.size();
    for (std::size_t i = 0; i < kCount; ++i) {
        while (p < end && *p == ' ') ++p;
        auto [next, ec] = std::from_chars(p, end, parsed[i]);
        if (ec != std::errc()) return false;
        p = next;
        while (p < end && *p == ' ') ++p;
        if (i + 1 < kCount) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    setValues(parsed);
    return true;
}

SourceViewColors& SourceViewColors::shared() {
    static SourceViewColors colors;
    return colors;
}

}  // namespace qel::srcwin
