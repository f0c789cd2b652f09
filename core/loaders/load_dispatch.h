// Hands a program file to the reader of its file type.
#pragma once

#include "core/loaders/download_image.h"
#include "core/loaders/load_arguments.h"

namespace qel::core::loaders {

// The chosen reader's result; false for a file type without a reader and for
// a raw binary file without a start address. Readers throw CLoadError.
bool LoadDispatch(const LoadArguments& load, DownloadImage* image);

// The three files of an assembler set, formed beside the given path.
struct AssemblerSet {
    std::string ieee;
    std::string symbols;
    std::string hex;
};
AssemblerSet assemblerSetOf(const std::string& path);

}  // namespace qel::core::loaders
