// The ELF reader of the load pipeline (file type 3): header, sections,
// symbols, the DWARF 2 debugging information and the program image. File
// type 2 reads DWARF 1.1 instead; the pipeline never hands it over.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/loaders/elf/elf_load_services.h"

namespace qel::core::loaders {

inline constexpr std::int32_t kFileTypeElfDwarf1 = 2;
inline constexpr std::int32_t kFileTypeElfDwarf2 = 3;

// True, or CLoadError. What the debugging information holds goes to the
// database of LoadDebugInfo::Init. Any failure of the debugging information fails the
// load as well: a load never reports success with half its information.
bool Elf_Load(const std::string& path, std::int32_t fileType, std::int32_t crossType,
              ElfLoadServices& services);

// The same on a file's bytes already in memory.
bool Elf_LoadBytes(std::span<const std::uint8_t> file, std::int32_t fileType,
                   std::int32_t crossType, ElfLoadServices& services);

}  // namespace qel::core::loaders
