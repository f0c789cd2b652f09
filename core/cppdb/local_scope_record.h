// The record of one local scope in a unit file: its range, unit id and
// frame-base offset, its frame-base steps, its names, then each block scope
// below it, depth first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/debuginfo/cv_scopes.h"

class UnitImage;
class UnitWriter;

// Blocks nest no deeper than the program readers nest entries; a file that
// claims more is damaged.
inline constexpr std::uint32_t kMaxScopeNesting = 1024;
// The fixed block, three empty name maps, no steps and no blocks.
inline constexpr std::size_t kMinLocalScopeRecord = 20 + 4 + 12 + 4;

void writeLocalScopeRecord(const CVLocalScope& scope, UnitWriter& out);
// A scope of the unit built in the image below parent; null, with the image
// failed, when the record is damaged, of another unit or nested too deep.
CVLocalScope* readLocalScopeRecord(UnitImage& image, CVLocalScope* parent, std::uint32_t unitId,
                                   std::uint32_t depth);
