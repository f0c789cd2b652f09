// The ELF reader in a real load: the load's progress and image around it,
// and the program's entry address kept in the debugging-information database.
#include "core/api/cppdb.h"
#include "core/loaders/elf/elf_pipeline_services.h"
#include "core/loaders/elf/elf_reader.h"
#include "core/loaders/reader_entries.h"

namespace qel::core::loaders {

bool readElfFile(const std::string& path, std::int32_t fileType, std::int32_t crossType,
                 DownloadImage* image) {
    ElfPipelineServices services(image);
    if (!Elf_Load(path, fileType, crossType, services)) return false;
    if (const auto entry = services.entryPoint()) ::SetEntryPoint(*entry);
    return true;
}

}  // namespace qel::core::loaders
