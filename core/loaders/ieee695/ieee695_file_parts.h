// The parts of a module file that the driver reads itself: the header with
// the part offsets, the environment, the sections and the externals. Each
// throws Ieee695FormatError when its part is not as described.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_input.h"

namespace qel::core::loaders::ieee695 {

// File offsets of the parts by ASW index; 0 where the file has no such part.
using Ieee695PartOffsets = std::array<std::uint32_t, part::kCount>;

// Section index to section name; a later ST of an index replaces it.
using Ieee695SectionTable = std::map<std::uint32_t, std::string>;

Ieee695PartOffsets Ieee695_ReadHeader(Ieee695Input& in);
// True when the environment's comment switches revision-F function blocks on.
bool Ieee695_ReadEnvironment(Ieee695Input& in);
Ieee695SectionTable Ieee695_ReadSections(Ieee695Input& in);
// Global labels, symbols and bit symbols into the symbol tables (CLoadError
// 1550 when they refuse one).
void Ieee695_ReadExternals(Ieee695Input& in);

}  // namespace qel::core::loaders::ieee695
