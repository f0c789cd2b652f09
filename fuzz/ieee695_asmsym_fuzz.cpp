// Feeds arbitrary bytes, through a real file, to the IEEE-695 reader or the
// assembler symbol-file reader (the first byte chooses): every input must
// end in success or a CLoadError, never a crash, a hang or a stray access.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "core/loaders/asmsym/asmsym_reader.h"
#include "core/loaders/download_image.h"
#include "core/loaders/ieee695/ieee695_reader.h"
#include "core/loaders/load_error.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "fuzz_input_file.h"
#include "ieee695_asmsym_seed.h"
#include "seed_patches.h"
#include "silent_ui.h"

namespace {

void write(const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(qel::fuzz::inputFile().c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// After the choosing byte: an input that starts as a module or a symbol
// file is taken as it is; any other is read as patches onto the seed of
// the chosen reader (seed_patches.h), so the fuzzer reaches deep blocks from
// its first run without a corpus.
std::vector<std::uint8_t> fileOf(bool symbolFile, const std::uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] == 0xE0 || data[0] == '#')) return {data, data + size};
    std::vector<std::uint8_t> file;
    if (symbolFile) file.assign(std::begin(kAsmSymSeed), std::end(kAsmSymSeed) - 1);
    else file.assign(std::begin(kIeee695Seed), std::end(kIeee695Seed));
    qel::fuzz::patchOntoSeed(file, data, size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::core::loaders;
    qel::fuzz::installSilentUi();
    if (size == 0) return 0;
    const bool symbolFile = data[0] & 1;
    write(fileOf(symbolFile, data + 1, size - 1));
    qel::core::SRCLINE_Init();
    qel::core::SYMTAB_Init();
    for (std::int32_t crossType : {-1, 5}) {
        LoadDebugInfo::Init();
        DownloadImage image;
        try {
            if (symbolFile) AsmSym_Load(qel::fuzz::inputFile(), crossType);
            else Ieee695_Load(qel::fuzz::inputFile(), crossType, &image);
        } catch (const CLoadError&) {
        }
        for (const DownloadBlock& block : image.blocks())
            if (block.GetLength() > 0 && block.GetEnd() > 0xFFFFFF) __builtin_trap();
        LoadDebugInfo::EndAllScopes();
    }
    LoadDebugInfo::Clear();
    qel::core::SYMTAB_Clear();
    qel::core::SRCLINE_Clear();
    return 0;
}
