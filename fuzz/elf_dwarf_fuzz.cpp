// Feeds arbitrary bytes to the ELF reader and the DWARF 2 readers behind it:
// every input must end in success or a CLoadError, never a crash, a hang or
// a stray access. An input that is an ELF file is loaded as it is; any
// other patches two programs: a one-unit program, and one whose two units
// share a header, so that the repeated types are read as aliases.
#include "elf_dwarf_seed.h"
#include "elf_dwarf_shared_types_seed.h"
#include "elf_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (qel::fuzz::isElfFile(data, size)) {
        qel::fuzz::loadInBothImageModes({data, data + size}, qel::core::loaders::kFileTypeElfDwarf2);
        return 0;
    }
    qel::fuzz::loadInBothImageModes(qel::fuzz::patchedFile(kElfDwarfSeed, data, size),
                                    qel::core::loaders::kFileTypeElfDwarf2);
    qel::fuzz::loadInBothImageModes(qel::fuzz::patchedFile(kElfDwarfSharedTypesSeed, data, size),
                                    qel::core::loaders::kFileTypeElfDwarf2);
    return 0;
}
