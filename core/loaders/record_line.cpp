#include "core/loaders/record_line.h"

namespace qel::core::loaders {

void throwBrokenRecord(std::size_t line, std::string_view what) {
    std::string text = "line " + std::to_string(line) + ": ";
    text.append(what);
    throw CLoadError(load_errors::kBrokenFile, std::move(text));
}

}  // namespace qel::core::loaders
