// The 16 display colours every source view shares (0x00BBGGRR), in the
// order of a window's "Color" record, and the colour pair a line is drawn in.
#pragma once

#include "platform/portable_types.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel::srcwin {

struct ColorPair {
    std::uint32_t text = 0;
    std::uint32_t background = 0;
    bool operator==(const ColorPair&) const = default;
};

struct QEL_EXPORT SourceViewColors {
    static constexpr std::size_t kCount = 16;

    std::uint32_t m_ColorPC = 0x000004;
    std::uint32_t m_BkColorPC = 0x00FFFF;
    std::uint32_t m_ColorShadowPC = 0x000004;
    std::uint32_t m_BkColorShadowPC = 0x00FFFF;
    std::uint32_t m_ColorText = 0x000000;
    std::uint32_t m_BkColorText = 0xFFFFFF;
    std::uint32_t m_ColorMix = 0x808000;
    std::uint32_t m_BkColorMix = 0xFFFFFF;
    std::uint32_t m_ColorCov = 0x000004;
    std::uint32_t m_BkColorCov = 0xFFFF00;
    std::uint32_t m_ColorCovNone = 0x000000;
    std::uint32_t m_BkColorCovNone = 0xC8C8C8;
    std::uint32_t m_ColorCovUnkown = 0x000000;
    std::uint32_t m_BkColorCovUnkown = 0xFFFFFF;
    std::uint32_t m_ColorBP = 0x000004;
    // A light red: the line's text reads at a glance (black on it stands
    // out 8.7:1, where a full red left 5.3:1).
    std::uint32_t m_BkColorBP = 0x8080FF;

    // The defaults, the system's window text and window colours where the
    // defaults follow the system.
    void SetDefaultColor(std::uint32_t windowText, std::uint32_t window);

    std::array<std::uint32_t, kCount> values() const;
    void setValues(const std::array<std::uint32_t, kCount>& values);
    // "%lu" each, separated by commas.
    std::string record() const;
    // Applied only when all 16 numbers parse.
    bool applyRecord(const std::string& record);

    // The colours of every source view of the program.
    static SourceViewColors& shared();
};

}  // namespace qel::srcwin
