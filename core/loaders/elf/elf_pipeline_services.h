// The ELF reader's surroundings in a real load: the loaders' progress
// dialog and the program image of the load (none for a symbols-only load).
#pragma once

#include <cstdint>
#include <optional>

#include "core/loaders/download_image.h"
#include "core/loaders/elf/elf_load_services.h"

namespace qel::core::loaders {

class ElfPipelineServices final : public ElfLoadServices {
public:
    explicit ElfPipelineServices(DownloadImage* image) : image_(image) {}

    std::unique_ptr<ReaderProgress> openProgress(std::uint64_t total, std::string_view title,
                                                 std::string_view text) override;
    bool hasImage() const override { return image_ != nullptr; }
    // The image refuses a block beyond the 24-bit address space (1554).
    void addImageBlock(std::uint32_t start, std::vector<std::uint8_t> bytes) override;
    // Kept for the database, which records the program's entry address.
    void setEntryPoint(std::uint32_t address) override { entryPoint_ = address; }
    std::optional<std::uint32_t> entryPoint() const { return entryPoint_; }

private:
    DownloadImage* image_;
    std::optional<std::uint32_t> entryPoint_;
};

}  // namespace qel::core::loaders
