/*
 * Chooses the reader for a load by its file type and passes it the path and, where there is one,
 * the image. An assembler set is the case made of several files, found beside the given path by
 * extension and read in a fixed order: IEEE, symbols, hex. Failure comes back as false or as an
 * exception from a reader.
 */
#include "core/loaders/load_dispatch.h"

#include <cctype>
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
    // This part is optional: it needs the matching cross type and an existing file. It is read
    // without an image, as the set's download data comes from the hex file.
    if (load.crossType == kCrossTypeWithIeee && std::filesystem::exists(set.ieee, ignored) &&
        !readIeee695File(set.ieee, load.crossType, nullptr))
        return false;
    if (!readAssemblerSymbolFile(set.symbols, load.crossType)) return false;
    // Without an image the hex file is skipped, because IntelHexReader would throw; a symbols-only
    // load can thus succeed.
    if (image && !IntelHexReader(image).read(set.hex)) return false;
    return true;
}

// The base name exactly, the extension after it in any case.
bool sameExceptExtensionCase(const std::string& name, const std::string& wanted, std::size_t stemLength) {
    // Equal lengths also keep the loop below inside both names. For prog.hex, prog.HEX matches but
    // Prog.hex does not.
    if (name.size() != wanted.size() || name.compare(0, stemLength, wanted, 0, stemLength) != 0) return false;
    for (std::size_t i = stemLength; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

}  // namespace

AssemblerSet assemblerSetOf(const std::string& path) {
    std::filesystem::path base(path);
    auto sibling = [&](const char* extension) {
        const std::filesystem::path exact = std::filesystem::path(base).replace_extension(extension);
        std::error_code ignored;
        if (std::filesystem::exists(exact, ignored)) return exact.string();
        // Sets copied from case-insensitive disks may spell the extension
        // in capitals.
        const std::string wanted = exact.filename().string();
        // A bare file name has no parent, and an empty path cannot be listed. The result is still
        // built from the original parent, so it gains no "./".
        const std::filesystem::path folder = exact.has_parent_path() ? exact.parent_path() : ".";
        for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            const std::string name = it->path().filename().string();
            if (sameExceptExtensionCase(name, wanted, exact.stem().string().size()))
                return (exact.parent_path() / name).string();
        }
        // With no match the expected name is returned, leaving the missing file for the caller to
        // meet.
        return exact.string();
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
            // Tests that an address was given, not its value, so 0 is accepted; without one the
            // file is not opened.
            return load.startAddress && BinaryReader(image).read(load.path, *load.startAddress);
        default:
            return false;
    }
}

}  // namespace qel::core::loaders
