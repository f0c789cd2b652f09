// The arguments of a load that names only the file and the kind: the rest
// comes from the settings file, the file type from the kind and the file's
// extension where the kind says so.
#pragma once

#include <cstdint>
#include <string>

#include "core/loaders/load_arguments.h"

namespace qel::core::loaders {

// Kind 7 is Intel HEX; kinds 6 and 8 go by the extension (".hex" Intel HEX,
// anything else S-records, case ignored); other codes, unknown ones
// included, take `configured`.
std::int32_t fileTypeFor(std::int32_t kind, const std::string& path, std::int32_t configured);

LoadArguments argumentsFromSettings(const std::string& path, std::int32_t kind);

}  // namespace qel::core::loaders
