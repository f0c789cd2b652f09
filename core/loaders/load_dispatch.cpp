#include "core/loaders/load_dispatch.h"

#include <filesystem>
#include <system_error>

#include "core/loaders/binary_reader.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/reader_entries.h"
#include "core/loaders/srecord_reader.h"
#include "core/symbols/symtab.h"

namespace qel::core::loaders {
namespace {

bool readAssemblerSet(const LoadArguments& load, DownloadImage* image) {
    const AssemblerSet set = assemblerSetOf(load.path);
    std::error_code ignored;
    if (load.crossType == kCrossTypeWithIeee && std::filesystem::exists(set.ieee, ignored) &&
        !readIeee695File(set.ieee, load.crossType, nullptr))
        return false;
    if (!readAssemblerSymbolFile(set.symbols, load.crossType)) return false;
    if (image && !IntelHexReader(image).read(set.hex)) return false;
    return true;
}

}  // namespace

AssemblerSet assemblerSetOf(const std::string& path) {
    std::filesystem::path base(path);
    auto sibling = [&](const char* extension) {
        return std::filesystem::path(base).replace_extension(extension).string();
    };
    return {sibling("ie"), sibling("sym"), sibling("hex")};
}

bool LoadDispatch(const LoadArguments& load, DownloadImage* image) {
    switch (load.fileType) {
        case file_types::kIntelHex:
            return IntelHexReader(image).read(load.path);
        case file_types::kSRecord:
            return SRecordReader(image).read(load.path);
        case file_types::kElfDwarf2:
            SYMTAB_SetObjectLocalMode(0);
            return readElfFile(load.path, load.fileType, load.crossType, image);
        case file_types::kIeee695:
            return readIeee695File(load.path, load.crossType, image);
        case file_types::kAssemblerSet:
            return readAssemblerSet(load, image);
        case file_types::kBinary:
            return load.startAddress && BinaryReader(image).read(load.path, *load.startAddress);
        default:
            return false;
    }
}

}  // namespace qel::core::loaders
