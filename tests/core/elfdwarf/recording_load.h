// A load's surroundings that record what the ELF and DWARF readers hand
// over: progress, image blocks, the entry point, and the database records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <span>

#include "core/loaders/elf/elf_load_services.h"
#include "core/loaders/elf/elf_reader.h"

namespace qel::test {

class RecordingServices : public core::loaders::ElfLoadServices {
public:
    struct Block {
        std::uint32_t start;
        std::vector<std::uint8_t> bytes;
    };

    bool image = true;
    // The progress update after which Cancel counts as pressed (0: never).
    std::uint64_t cancelAtUpdate = 0;
    std::uint64_t updates = 0;
    std::vector<std::string> progressTexts;
    std::vector<Block> blocks;
    std::uint32_t entry = 0;

    std::unique_ptr<core::loaders::ReaderProgress> openProgress(std::uint64_t, std::string_view,
                                                                std::string_view text) override;
    bool hasImage() const override { return image; }
    void addImageBlock(std::uint32_t start, std::vector<std::uint8_t> bytes) override {
        blocks.push_back({start, std::move(bytes)});
    }
    void setEntryPoint(std::uint32_t address) override { entry = address; }
};

// What the readers handed to the database about scopes, beside what the
// database itself keeps (read back through RefDebugInfo::).
struct RecordingDatabase {
    struct FileScope {
        std::string name;
        std::uint32_t low, last, unitId;
        std::vector<std::string> sources;
    };
    struct SubScope {
        std::uint32_t low, last, depth;  // depth: open scopes around it
    };

    std::map<std::uint32_t, std::string> builtins;
    std::vector<FileScope> files;
    std::vector<SubScope> subScopes;
    std::uint32_t open = 0;
    std::uint32_t endsWithoutScope = 0;  // closes with nothing open: a walker fault
};

// Makes a fresh in-memory database the one of LoadDebugInfo::, recording
// into `record` as well.
void installRecording(RecordingDatabase& record);

inline bool recordedElfLoadBytes(std::span<const std::uint8_t> file, std::int32_t fileType, std::int32_t crossType,
                                 core::loaders::ElfLoadServices& services, RecordingDatabase& record) {
    installRecording(record);
    return core::loaders::Elf_LoadBytes(file, fileType, crossType, services);
}

inline bool recordedElfLoad(const std::string& path, std::int32_t fileType, std::int32_t crossType,
                            core::loaders::ElfLoadServices& services, RecordingDatabase& record) {
    installRecording(record);
    return core::loaders::Elf_Load(path, fileType, crossType, services);
}

}  // namespace qel::test
