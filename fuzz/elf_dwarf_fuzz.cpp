// Feeds arbitrary bytes to the ELF reader and the DWARF 2 readers behind it:
// every input must end in success or a CLoadError, never a crash, a hang or
// a stray access.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/api/cppdb.h"
#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/elf/elf_reader.h"
#include "core/loaders/load_error.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "elf_dwarf_seed.h"
#include "platform/system/temporary_files.h"

namespace {

using namespace qel::core::loaders;

class QuietProgress final : public ReaderProgress {
public:
    bool update(std::uint64_t) override { return true; }
};

// Takes everything and keeps nothing, so memory stays flat across inputs;
// the image is still asked for so that its step runs.
class DiscardingServices final : public ElfLoadServices {
public:
    std::unique_ptr<ReaderProgress> openProgress(std::uint64_t, std::string_view, std::string_view) override {
        return std::make_unique<QuietProgress>();
    }
    bool hasImage() const override { return true; }
    void addImageBlock(std::uint32_t, std::vector<std::uint8_t>) override {}
    void setEntryPoint(std::uint32_t) override {}
};

}  // namespace

// An input that is an ELF file is loaded as it is. Any other input is read
// as patches (offset, byte) onto a small valid program, so that the fuzzer
// reaches the DWARF readers from its first run without a corpus.
static std::vector<std::uint8_t> fileOf(const std::uint8_t* data, std::size_t size) {
    if (size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F')
        return {data, data + size};
    std::vector<std::uint8_t> file(std::begin(kElfDwarfSeed), std::end(kElfDwarfSeed));
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        const std::size_t at = (data[i] | data[i + 1] << 8) % file.size();
        file[at] = data[i + 2];
    }
    if (size % 3 == 1) file.resize(file.size() * data[size - 1] / 256);
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file = fileOf(data, size);
    qel::core::SRCLINE_Init();
    qel::core::SYMTAB_Init();
    qel::core::SYMTAB_SetObjectLocalMode(0);
    DiscardingServices services;
    for (std::int32_t crossType : {1, 10}) {
        LoadDebugInfo::Init();
        try {
            Elf_LoadBytes(file, kFileTypeElfDwarf2, crossType, services);
        } catch (const CLoadError&) {
        }
        LoadDebugInfo::EndAllScopes();
    }
    // Once more into the on-demand database, whose writers save and drop
    // each unit as it ends, then a few queries that read units back.
    static const qel::system::TemporaryFolder units("qelvar_fuzz_units_");
    LoadDebugInfo::IsOnDemand(1);
    LoadDebugInfo::OnDemandTempDir(units.path().c_str());
    LoadDebugInfo::Init();
    try {
        Elf_LoadBytes(file, kFileTypeElfDwarf2, 1, services);
    } catch (const CLoadError&) {
    }
    LoadDebugInfo::EndAllScopes();
    std::uint32_t unit = 0;
    for (bool more = RefDebugInfo::GetFirstCompUnit(&unit, nullptr); more;
         more = RefDebugInfo::GetNextCompUnit(&unit, nullptr)) {
        std::uint32_t function = 0;
        if (RefDebugInfo::GetFirstFunc(unit, &function))
            if (const CVFunction* f = RefDebugInfo::ID2Func(function))
                RefDebugInfo::SetCurrentScope(f->GetLowAddr());
    }
    for (const CVVariable* v = RefDebugInfo::FirstVari(); v; v = RefDebugInfo::NextVari())
        RefDebugInfo::ID2Type(v->GetType());
    for (const CVFunction* f = RefDebugInfo::FirstFunc(); f; f = RefDebugInfo::NextFunc()) {
    }
    LoadDebugInfo::IsOnDemand(0);
    LoadDebugInfo::Clear();
    qel::core::SYMTAB_Clear();
    qel::core::SRCLINE_Clear();
    return 0;
}
