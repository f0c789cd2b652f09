/*
 * Builds the arguments of a load from a path and a kind code, filling in the rest from the
 * settings file and the load target. The configured file type is only a fallback: it passes
 * through fileTypeFor, where the kind, and for some kinds the path's extension, can override it.
 * Nothing is kept here between calls.
 */
#include "core/loaders/load_file_settings.h"

#include <algorithm>
#include <cctype>

#include "core/loaders/load_settings_keys.h"
#include "core/loaders/load_target.h"
#include "core/target/core_frame.h"

namespace qel::core::loaders {
namespace {

std::string lowerExtension(const std::string& path) {
    // The dot stays in the result, so "PROG.HEX" gives ".hex"; a path without a dot gives an empty
    // string.
    const auto dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::int32_t fileTypeFor(std::int32_t kind, const std::string& path, std::int32_t configured) {
    if (kind == static_cast<std::int32_t>(LoadKind::HexImage)) return file_types::kIntelHex;
    if (kind == static_cast<std::int32_t>(LoadKind::MemoryImage) ||
        kind == static_cast<std::int32_t>(LoadKind::AdditionalData))
        return lowerExtension(path) == ".hex" ? file_types::kIntelHex : file_types::kSRecord;
    return configured;
}

LoadArguments argumentsFromSettings(const std::string& path, std::int32_t kind) {
    const EnvSettings& settings = coreFrame().settings();
    LoadArguments load;
    load.path = path;
    load.kind = loadKindOf(kind);
    load.kindAsGiven = kind;
    load.searchPath = settings.read(load_settings::kSearchPath);
    load.crossType = settings.read(load_settings::kCrossType);
    // Takes the raw code, not load.kind: 12 has become HexImage there, but here it keeps the
    // configured type.
    load.fileType = fileTypeFor(kind, path, settings.read(load_settings::kFileType));
    load.onDemand = settings.read(load_settings::kOnDemand) != 0;
    load.tempDir = settings.read(load_settings::kTempDir);
    load.productName = loadTarget().productTitle();
    return load;
}

}  // namespace qel::core::loaders
