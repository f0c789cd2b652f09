/*
 * Connects the ELF reader to a real load: progress steps go to a LoadProgress owned by the object
 * handed back, and program bytes go to the load's image as download blocks.
 */
#include "core/loaders/elf/elf_pipeline_services.h"

#include "core/loaders/load_progress.h"

namespace qel::core::loaders {

namespace {

class DialogProgress final : public ReaderProgress {
public:
    DialogProgress(std::uint64_t total, std::string_view title, std::string_view text)
        : progress_(total, title, text) {}
    bool update(std::uint64_t position) override { return progress_.Update(position); }

private:
    LoadProgress progress_;
};

}  // namespace

std::unique_ptr<ReaderProgress> ElfPipelineServices::openProgress(std::uint64_t total, std::string_view title,
                                                                  std::string_view text) {
    return std::make_unique<DialogProgress>(total, title, text);
}

void ElfPipelineServices::addImageBlock(std::uint32_t start, std::vector<std::uint8_t> bytes) {
    // A symbols-only load has no image, so a block that still arrives is dropped.
    if (image_ != nullptr) image_->Add(DownloadBlock(start, std::move(bytes)));
}

}  // namespace qel::core::loaders
