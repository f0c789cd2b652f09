// A load's surroundings that record what the ELF and DWARF readers hand
// over: progress, image blocks, the entry point, and the database records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/loaders/dwarf2/dwarf2_database.h"
#include "core/loaders/elf/elf_load_services.h"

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

class RecordingDatabase : public core::loaders::Dwarf2Database {
public:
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

    bool addBuiltinType(std::string_view name, std::uint32_t, std::uint32_t id) override {
        builtins[id] = std::string(name);
        return true;
    }
    bool addFileScope(std::string_view name, std::uint32_t low, std::uint32_t last, std::uint32_t unitId) override {
        files.push_back({std::string(name), low, last, unitId, {}});
        open = 1;
        return true;
    }
    bool addSubScope(std::uint32_t low, std::uint32_t last) override {
        if (open == 0) return false;
        subScopes.push_back({low, last, open});
        ++open;
        return true;
    }
    void endScope() override {
        if (open == 0) ++endsWithoutScope;
        else --open;
    }
    bool addSrcName(std::uint32_t unitId, std::string_view name) override {
        for (auto& f : files)
            if (f.unitId == unitId) {
                f.sources.emplace_back(name);
                return true;
            }
        return false;
    }
};

}  // namespace qel::test
