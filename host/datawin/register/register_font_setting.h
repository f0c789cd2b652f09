// The register window's font as it keeps it in the settings file: the face
// name, then height, width, escapement, orientation, weight, italic,
// underline, strike-out, character set, output precision, clip precision,
// quality, pitch and family.
#pragma once

#include "platform/portable_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

QEL_EXPORT std::string formatRegisterFont(const FontDescription& font);
// The face and all thirteen numbers, each within its field, else none.
QEL_EXPORT std::optional<FontDescription> parseRegisterFont(std::string_view text);

}  // namespace qel::host
