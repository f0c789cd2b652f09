// How the program image is taken from an ELF file, chosen by the cross type
// (the tool chain that produced it).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace qel::core::loaders {

enum class ElfImageMode {
    ProgramHeaders,  // each loadable segment at its physical address
    Sections,        // each allocated section at its section address
};

inline constexpr std::array<std::int32_t, 6> kSegmentCrossTypes{1, 4, 6, 9, 12, 15};
inline constexpr std::array<std::int32_t, 2> kSectionCrossTypes{10, 13};

// Nothing for a cross type this reader does not know.
constexpr std::optional<ElfImageMode> elfImageModeFor(std::int32_t crossType) {
    if (std::ranges::find(kSegmentCrossTypes, crossType) != kSegmentCrossTypes.end())
        return ElfImageMode::ProgramHeaders;
    if (std::ranges::find(kSectionCrossTypes, crossType) != kSectionCrossTypes.end())
        return ElfImageMode::Sections;
    return std::nullopt;
}

}  // namespace qel::core::loaders
