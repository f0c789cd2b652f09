// Feeds arbitrary bytes to the ELF reader and the DWARF 2 readers behind it:
// every input must end in success or a CLoadError, never a crash, a hang or
// a stray access.
#include "elf_dwarf_seed.h"
#include "elf_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::fuzz::loadInBothImageModes(qel::fuzz::patchedFile(kElfDwarfSeed, data, size),
                                    qel::core::loaders::kFileTypeElfDwarf2);
    return 0;
}
