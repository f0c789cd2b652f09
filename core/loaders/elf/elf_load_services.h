// What the ELF reader needs of the load around it besides the symbol tables:
// a progress display per step, the program image and the entry address.
// The load pipeline supplies the real ones; tests record.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qel::core::loaders {

class ReaderProgress {
public:
    virtual ~ReaderProgress() = default;
    // False once the load was cancelled or took a STOP: the reader ends.
    virtual bool update(std::uint64_t position) = 0;
};

class ElfLoadServices {
public:
    virtual ~ElfLoadServices() = default;
    virtual std::unique_ptr<ReaderProgress> openProgress(std::uint64_t total,
                                                         std::string_view title,
                                                         std::string_view text) = 0;
    // False when the load builds no image (symbols only).
    virtual bool hasImage() const = 0;
    // `bytes` fill start .. start + size - 1; called only when hasImage().
    virtual void addImageBlock(std::uint32_t start, std::vector<std::uint8_t> bytes) = 0;
    virtual void setEntryPoint(std::uint32_t address) = 0;
};

}  // namespace qel::core::loaders
