// Everything one program load is told by its caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/loaders/load_kinds.h"

namespace qel::core::loaders {

struct LoadArguments {
    std::string path;
    std::string searchPath;
    LoadKind kind = LoadKind::Module;
    // The code the caller gave for the kind, which a code outside 4-8 (that
    // loads as an Intel HEX image, of the file type chosen) keeps: what is
    // remembered for the next load of the file, as a recent download or a
    // reload, loads it as this one did.
    std::int32_t kindAsGiven = static_cast<std::int32_t>(LoadKind::Module);
    std::int32_t fileType = -1;
    std::int32_t crossType = -1;
    // Where a raw binary file goes; absent for every other file type.
    std::optional<std::uint32_t> startAddress;
    // How the debugging-information database is kept (in temporary files
    // below tempDir, in a subfolder named after the product, when on demand).
    bool onDemand = false;
    std::string tempDir;
    std::string productName;
};

}  // namespace qel::core::loaders
