// Non-throwing walks along type records for the texts: a text is made of
// whatever the records give, and a missing or looping record ends a walk
// where it stands.
#pragma once

#include <cstdint>

class CVType;

namespace qel::core::expr::format {

// Typedef, const and volatile steps removed (and reference steps when asked);
// the last record reached when a step's record is missing.
const CVType* stripped(const CVType* type, bool alsoReference = false);
// The last type before its chain of referenced types ends (a record of
// kind 0, or a missing one).
const CVType* innermost(const CVType* type);
bool isSignedType(const CVType* type);
// Bytes the type's values occupy, 1 to 4 (8-byte kinds give 4 per word).
std::uint32_t valueBytes(const CVType* type);
// The low bytes of value, and the same sign-extended when signed.
std::uint32_t masked(std::uint32_t value, std::uint32_t bytes);
std::int32_t signExtended(std::uint32_t value, std::uint32_t bytes);

}  // namespace qel::core::expr::format
