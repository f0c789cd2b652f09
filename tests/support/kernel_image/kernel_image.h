// A kernel's state described in C++ and built by gcc -m32 into an ELF that
// the core loads: the kernel's configuration as absolute symbols (any 32-bit
// value), its tables as labelled blocks of entries in a data section at a
// fixed address (or as bare addresses with nothing behind them), labels in
// the code section and Dulo code bytes at its start. The kernel's two
// switches are local symbols of its start-up module, a unit of its own with
// debugging information so that it is an object of the loaded program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

struct KernelImage {
    struct Table {
        Table(int entryUnit = 1, std::vector<std::uint32_t> entries = {},
              std::optional<std::uint32_t> address = std::nullopt)
            : unit(entryUnit), values(std::move(entries)), at(address) {}
        int unit = 1;  // bytes per entry: 1, 2 or 4
        std::vector<std::uint32_t> values;
        // When set, the table is only a symbol with this address: nothing
        // of the image lies there (a read outside the target's RAM fails).
        std::optional<std::uint32_t> at;
        // When set, the entries lie at this address, in a section of their
        // own, instead of in the data section.
        std::optional<std::uint32_t> placedAt;
        std::uint32_t bytes() const { return static_cast<std::uint32_t>(values.size()) * unit; }
    };
    // Absolute symbols: counts, switches, kn_version, __SYS_INITIAL, ...
    std::map<std::string, std::uint32_t> values;
    // Tables in the data section, in name order.
    std::map<std::string, Table> tables;
    // Global labels at offsets of the code section (code starts at
    // kCodeBase); offsets must differ.
    std::map<std::string, std::uint32_t> labels;
    // Dulo code, written at the start of the code section.
    std::vector<std::uint8_t> code;
    // One assembled instruction after the labels, so that the image has a
    // line table (the core then reports debugging information loaded).
    bool lineInfo = false;
    // The start-up module's unit name ("crt0kn.rvn", "start.rvn"); empty:
    // no start-up module, and the switches are locals of the main unit.
    std::string startupUnit = "crt0kn.rvn";

    // The assembler source of the image, less the start-up module.
    std::string source() const;
    // The start-up module's assembler source; empty when there is none.
    std::string startupSource() const;
    // Removes a symbol, whether a value, a table or a label.
    void omit(const std::string& name);
};

inline constexpr std::uint32_t kCodeBase = 0x10000;
inline constexpr std::uint32_t kDataBase = 0x4000;
// The last address of the target's 24-bit address space.
inline constexpr std::uint32_t kTopOfMemory = 0xFFFFFF;
// The values written as locals of the start-up module.
inline constexpr const char* kStartupLocals[] = {"USE_SYSTEM_TIME", "USE_TIMER"};

// Places a table's entries so that their last byte is the top of memory.
void placeAtTop(KernelImage::Table& table);

// What the image's build depends on but its folder and name: images with
// the same text build into the same program.
std::string buildText(const KernelImage& image);

// Builds the image into folder/name.elf; none when gcc -m32 cannot.
std::optional<std::filesystem::path> buildKernelImage(const KernelImage& image, const std::filesystem::path& folder,
                                                      const std::string& name);

// Five tasks: 1 runs; 2 is ready; 3 waits for a flag with a time-out; 4 is
// dormant; 5 is delayed, suspended and paused. 3 and 5 form the time-out
// queue, which shares the ready links. Task 1 starts at the label _start,
// task 2 at worker.
KernelImage sampleKernel();

// Queue building: ids in order become a head and circular links through
// `links` (1-based ids, 0 none). Ids are written at their index id - 1.
void setQueue(KernelImage& image, const std::string& links, std::uint32_t& head, const std::vector<int>& ids);

}  // namespace qel::test
