// What the fuzz targets of the ELF reader share: services that keep
// nothing, the patching of fuzz input onto a valid program, and one load
// per image mode into fresh tables.
#pragma once

#include <cstddef>
#include <cstdint>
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
#include "platform/system/temporary_files.h"
#include "seed_patches.h"

namespace qel::fuzz {

class QuietProgress final : public core::loaders::ReaderProgress {
public:
    bool update(std::uint64_t) override { return true; }
};

// Takes everything and keeps nothing, so memory stays flat across inputs;
// the image is still asked for so that its step runs.
class DiscardingServices final : public core::loaders::ElfLoadServices {
public:
    std::unique_ptr<core::loaders::ReaderProgress> openProgress(std::uint64_t, std::string_view,
                                                                std::string_view) override {
        return std::make_unique<QuietProgress>();
    }
    bool hasImage() const override { return true; }
    void addImageBlock(std::uint32_t, std::vector<std::uint8_t>) override {}
    void setEntryPoint(std::uint32_t) override {}
};

inline bool isElfFile(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F';
}

// An input that is an ELF file is loaded as it is. Any other input is read
// as patches onto `seed` (seed_patches.h), so that the fuzzer reaches the
// DWARF readers from its first run without a corpus.
inline std::vector<std::uint8_t> patchedFile(std::span<const std::uint8_t> seed, const std::uint8_t* data,
                                             std::size_t size) {
    if (isElfFile(data, size)) return {data, data + size};
    std::vector<std::uint8_t> file(seed.begin(), seed.end());
    patchOntoSeed(file, data, size);
    return file;
}

// Once more into the on-demand database, whose writers save and drop each
// unit as it ends, then a few queries that read units back.
inline void loadOnDemand(const std::vector<std::uint8_t>& file, std::int32_t fileType,
                         DiscardingServices& services) {
    static const system::TemporaryFolder units("qelvar_fuzz_units_");
    LoadDebugInfo::IsOnDemand(1);
    LoadDebugInfo::OnDemandTempDir(units.path().c_str());
    LoadDebugInfo::Init();
    try {
        core::loaders::Elf_LoadBytes(file, fileType, 1, services);
    } catch (const core::loaders::CLoadError&) {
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
}

// Loads `file` with `fileType` in both image modes; every outcome but a
// CLoadError or success is a fault the fuzzer reports.
inline void loadInBothImageModes(const std::vector<std::uint8_t>& file, std::int32_t fileType) {
    core::SRCLINE_Init();
    core::SYMTAB_Init();
    core::SYMTAB_SetObjectLocalMode(0);
    DiscardingServices services;
    for (std::int32_t crossType : {1, 10}) {
        LoadDebugInfo::Init();
        try {
            core::loaders::Elf_LoadBytes(file, fileType, crossType, services);
        } catch (const core::loaders::CLoadError&) {
        }
        LoadDebugInfo::EndAllScopes();
    }
    loadOnDemand(file, fileType, services);
    LoadDebugInfo::Clear();
    core::SYMTAB_Clear();
    core::SRCLINE_Clear();
}

}  // namespace qel::fuzz
