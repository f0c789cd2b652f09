/*
 * Builds the message for a broken record and throws it; the checksum case formats its two bytes
 * and goes through the general function, so both share one error code and line prefix.
 */
#include "core/loaders/record_line.h"

#include <cstdio>

namespace qel::core::loaders {

void throwBrokenRecord(std::size_t line, std::string_view what) {
    std::string text = "line " + std::to_string(line) + ": ";
    text.append(what);
    throw CLoadError(load_errors::kBrokenFile, std::move(text));
}

void throwBadChecksum(std::size_t line, unsigned found, unsigned expected) {
    char text[64];
    std::snprintf(text, sizeof text, "checksum %02X, expected %02X", found, expected);
    throwBrokenRecord(line, text);
}

}  // namespace qel::core::loaders
