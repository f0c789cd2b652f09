// Run-length coding of coverage data: a repeated byte travels as the byte
// twice followed by its count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qel::core::monitor {

// Codes `data` as the coverage write sends it (without the trailing zeros).
std::vector<std::uint8_t> encodeCoverage(std::span<const std::uint8_t> data);

enum class CoverageDecode { Complete, SourceFailed, BadRun };

// Decodes into all of `destination`, taking bytes from `next` (nullopt when
// the link fails). A run that would go past the destination's end, or a
// run of zero bytes that would never end, fails
// rather than writing beyond it or spinning.
CoverageDecode decodeCoverage(const std::function<std::optional<std::uint8_t>()>& next,
                              std::span<std::uint8_t> destination);

}  // namespace qel::core::monitor
