// Writes the seeds of the loaders' fuzz targets into the three folders
// named on its command line: the DWARF 2 target's seed programs, the DWARF
// 1.1 target's (the tests' builder, in both byte orders) and the IEEE-695
// and symbol-file target's. Each ELF program is written whole and cut one
// byte short of the end of each thing its tables place: the file header,
// the program and section header tables, each segment and each section,
// and the file itself. The IEEE-695 module is cut one byte short of each
// record (before each command byte), the symbol file one byte short of
// each line's end. Then each file with each field of its readers' tables
// in turn at 0, at its bound, one past it and at its encoding's edges: the
// ELF reader's (fuzz/elf_fields.h) in one program of each target, the
// DWARF 2 readers' (fuzz/dwarf2_fields.h) in its three programs, the DWARF
// 1.1 readers' (fuzz/dwarf1_fields.h) in the little-endian program, the
// IEEE-695 reader's in the module (fuzz/ieee695_fields.h), the symbol-file
// reader's in the symbol file (fuzz/asmsym_fields.h). The fuzzer tries
// these first, and the replay runs them under the sanitizers, so a bounds
// check one off shows at once.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwarf1_builder.h"
#include "elf_builder.h"
#include "elf_dwarf_seed.h"
#include "elf_dwarf_shared_types_seed.h"
#include "ieee695_asmsym_seed.h"
#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/symbols/string_arena.h"
#include "fuzz/asmsym_fields.h"
#include "fuzz/dwarf1_fields.h"
#include "fuzz/dwarf2_fields.h"
#include "fuzz/elf_fields.h"
#include "fuzz/ieee695_fields.h"
#include "fuzz/seed_folder.h"

namespace {

constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kNoBits = 8;

// One byte short of each end the file's tables give, and of the file.
std::vector<std::size_t> cuts(std::span<const std::uint8_t> file) {
    const qel::fuzz::FileBytes f = qel::fuzz::elfBytes(file);
    std::vector<std::size_t> out{0, qel::fuzz::kElfHeader - 1, file.size() - 1};
    const auto end = [&](std::uint64_t offset, std::uint64_t size) {
        if (size > 0 && offset + size <= file.size()) out.push_back(static_cast<std::size_t>(offset + size - 1));
    };
    const std::uint64_t phoff = f.get(0x1C, 4), shoff = f.get(0x20, 4);
    const std::uint64_t phnum = f.get(0x2C, 2), shnum = f.get(0x30, 2);
    end(phoff, phnum * qel::fuzz::kElfSegmentEntry);
    end(shoff, shnum * qel::fuzz::kElfSectionEntry);
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::uint64_t entry = phoff + i * qel::fuzz::kElfSegmentEntry;
        end(entry, qel::fuzz::kElfSegmentEntry);
        end(f.get(entry + 4, 4), f.get(entry + 16, 4));
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::uint64_t entry = shoff + i * qel::fuzz::kElfSectionEntry;
        end(entry, qel::fuzz::kElfSectionEntry);
        if (f.get(entry + 4, 4) != qel::fuzz::kElfNoBits) end(f.get(entry + 16, 4), f.get(entry + 20, 4));
    }
    return out;
}

// A program of 16 bytes of code at 0x1000 and one unit, whose entries end
// with the unit's, and the one section of lists they refer to.
std::vector<std::uint8_t> oneUnitProgram(const qel::test::Bytes& abbrev, qel::test::Bytes& info, const char* lists,
                                         const qel::test::Bytes& listBytes) {
    info.u8(0).u8(0);
    info.put32(0, static_cast<std::uint32_t>(info.size() - 4));
    const std::vector<qel::test::BuiltSection> sections = {
        {".text", 1, 6, 0x1000, std::vector<std::uint8_t>(0x10, 0x90)},
        {".debug_abbrev", 1, 0, 0, abbrev.data},
        {".debug_info", 1, 0, 0, info.data},
        {lists, 1, 0, 0, listBytes.data},
    };
    return qel::test::buildElf(qel::core::loaders::ByteOrder::Little, sections, {1}, 0x1000).bytes;
}

// One unit with a function whose frame base, parameter and local are given by
// location lists: ranges relative to the unit's base, a base-address entry,
// a range in a register and one at a frame slot.
std::vector<std::uint8_t> locationListProgram() {
    using qel::core::loaders::ByteOrder;
    using qel::test::Bytes;
    constexpr std::uint32_t kText = 0x1000;
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01).u8(0).u8(0);
    abbrev.uleb(2).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0x12).uleb(0x01);
    abbrev.uleb(0x40).uleb(0x06).uleb(0x3f).uleb(0x0c).u8(0).u8(0);
    abbrev.uleb(3).uleb(0x05).u8(0).uleb(0x03).uleb(0x08).uleb(0x02).uleb(0x06).u8(0).u8(0);
    abbrev.uleb(4).uleb(0x34).u8(0).uleb(0x03).uleb(0x08).uleb(0x02).uleb(0x06).u8(0).u8(0);
    abbrev.u8(0);
    Bytes loc(ByteOrder::Little);
    const auto range = [&](std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expression) {
        loc.u32(begin).u32(end).u16(static_cast<std::uint32_t>(expression.size())).raw(expression);
    };
    const std::uint32_t frameBase = 0;
    range(0, 4, {0x74, 0x04});  // esp + 4
    range(4, 0x10, {0x74, 0x08});
    loc.u32(0).u32(0);
    const auto parameter = static_cast<std::uint32_t>(loc.size());
    range(0, 8, {0x50});  // eax
    loc.u32(0xFFFFFFFF).u32(kText + 8);
    range(0, 8, {0x91, 0x00});  // the frame slot
    loc.u32(0).u32(0);
    const auto local = static_cast<std::uint32_t>(loc.size());
    range(2, 6, {0x53});  // ebx
    loc.u32(0).u32(0);
    Bytes info(ByteOrder::Little);
    info.u32(0).u16(2).u32(0).u8(4);
    info.uleb(1).str("a.c").u32(kText).u32(kText + 0x10);
    info.uleb(2).str("f").u32(kText).u32(kText + 0x10).u32(frameBase).u8(1);
    info.uleb(3).str("p").u32(parameter);
    info.uleb(4).str("v").u32(local);
    return oneUnitProgram(abbrev, info, ".debug_loc", loc);
}

// One unit whose code is in two pieces, given by range lists: the unit's,
// a function's (a hot piece, then a cold one, an entry address in the
// cold) and a block's, one list behind a base-address entry.
std::vector<std::uint8_t> rangeListProgram() {
    using qel::core::loaders::ByteOrder;
    using qel::test::Bytes;
    constexpr std::uint32_t kText = 0x1000;
    Bytes abbrev(ByteOrder::Little);
    abbrev.uleb(1).uleb(0x11).u8(1).uleb(0x03).uleb(0x08).uleb(0x11).uleb(0x01).uleb(0x55).uleb(0x06).u8(0).u8(0);
    abbrev.uleb(2).uleb(0x2e).u8(1).uleb(0x03).uleb(0x08).uleb(0x55).uleb(0x06).uleb(0x52).uleb(0x01);
    abbrev.uleb(0x3f).uleb(0x0c).u8(0).u8(0);
    abbrev.uleb(3).uleb(0x0b).u8(0).uleb(0x55).uleb(0x06).u8(0).u8(0);
    abbrev.u8(0);
    Bytes ranges(ByteOrder::Little);
    const std::uint32_t unitPieces = 0;
    ranges.u32(kText + 8).u32(kText + 0x10).u32(kText).u32(kText + 8).u32(0).u32(0);
    const auto functionPieces = static_cast<std::uint32_t>(ranges.size());
    ranges.u32(kText + 8).u32(kText + 0x10).u32(kText).u32(kText + 4).u32(0).u32(0);
    const auto blockPieces = static_cast<std::uint32_t>(ranges.size());
    ranges.u32(0xFFFFFFFF).u32(kText).u32(0xa).u32(0xc).u32(2).u32(4).u32(0).u32(0);
    Bytes info(ByteOrder::Little);
    info.u32(0).u16(2).u32(0).u8(4);
    info.uleb(1).str("a.c").u32(0).u32(unitPieces);
    info.uleb(2).str("f").u32(functionPieces).u32(kText + 2).u8(1);
    info.uleb(3).u32(blockPieces);
    return oneUnitProgram(abbrev, info, ".debug_ranges", ranges);
}

using FieldsOf = qel::fuzz::FieldTable (*)(std::span<const std::uint8_t>);

// The program cut short, and with the fields of `elfFields` and
// `debugFields` (the tables of the ELF reader and of the readers behind it)
// at their edges, where given.
void writeProgram(qel::fuzz::SeedFolder& seeds, const std::string& name, std::span<const std::uint8_t> file,
                  FieldsOf elfFields, FieldsOf debugFields) {
    seeds.writeCuts(name, file, cuts(file));
    if (elfFields) qel::fuzz::writeFieldEdges(seeds, name + "-elf", file, elfFields(file));
    if (debugFields) qel::fuzz::writeFieldEdges(seeds, name + "-debug", file, debugFields(file));
}

// One byte short of each IEEE-695 record: a command byte starts each.
std::vector<std::size_t> recordCuts(std::span<const std::uint8_t> file) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < file.size(); ++i)
        if (file[i] >= 0xE0) cuts.push_back(i - 1);
    return cuts;
}

// One byte short of each line's end: the line without its CR and LF, and
// without its LF.
std::vector<std::size_t> lineCuts(std::span<const std::uint8_t> file) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < file.size(); ++i)
        if (file[i] == '\r' || file[i] == '\n') cuts.push_back(i);
    return cuts;
}

// The IEEE-695 target's first byte chooses its reader (even: the module,
// odd: the symbol file); a file after it is read as it is. `cuts` count the
// file's bytes kept.
void writeChosen(qel::fuzz::SeedFolder& seeds, const std::string& name, std::uint8_t reader,
                 std::span<const std::uint8_t> file, const std::vector<std::size_t>& cuts) {
    std::vector<std::uint8_t> input{reader};
    input.insert(input.end(), file.begin(), file.end());
    std::vector<std::size_t> sizes{input.size() - 1};
    for (std::size_t cut : cuts) sizes.push_back(cut + 1);
    seeds.writeCuts(name, input, sizes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: loader_edge_seeds DWARF2_FOLDER DWARF1_FOLDER IEEE695_FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder dwarf2(argv[1]);
    // The ELF reader's bounds are the same in every program: its fields'
    // edges in one, each DWARF reader's in both.
    writeProgram(dwarf2, "one-unit", kElfDwarfSeed, qel::fuzz::elfFields, qel::fuzz::dwarf2Fields);
    writeProgram(dwarf2, "shared-types", kElfDwarfSharedTypesSeed, nullptr, qel::fuzz::dwarf2Fields);
    writeProgram(dwarf2, "location-lists", locationListProgram(), nullptr, qel::fuzz::dwarf2Fields);
    writeProgram(dwarf2, "range-lists", rangeListProgram(), nullptr, qel::fuzz::dwarf2Fields);

    using qel::core::loaders::ByteOrder;
    namespace dwarf1 = qel::test::dwarf1;
    qel::fuzz::SeedFolder dwarf1Seeds(argv[2]);
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const std::vector<std::uint8_t> file = dwarf1::dwarf1Elf(order, dwarf1::dwarf1Program(order)).bytes;
        // The bounds are the same in either order: the fields' edges in one.
        const bool little = order == ByteOrder::Little;
        writeProgram(dwarf1Seeds, little ? "little" : "big", file, little ? qel::fuzz::elfFields : nullptr,
                     little ? qel::fuzz::dwarf1Fields : nullptr);
    }
    qel::fuzz::SeedFolder ieee695(argv[3]);
    writeChosen(ieee695, "module", 0, kIeee695Seed, recordCuts(kIeee695Seed));
    const std::uint8_t moduleChoice[] = {0};
    qel::fuzz::writeFieldEdges(ieee695, "module", kIeee695Seed,
                               qel::fuzz::ieee695Fields(kIeee695Seed, qel::core::loaders::ieee695::part::kCount),
                               moduleChoice);
    const std::span symbols(reinterpret_cast<const std::uint8_t*>(kAsmSymSeed), sizeof kAsmSymSeed - 1);
    writeChosen(ieee695, "symbol-file", 1, symbols, lineCuts(symbols));
    const std::string_view symbolText(kAsmSymSeed, sizeof kAsmSymSeed - 1);
    qel::fuzz::writeTextFieldEdges(ieee695, "symbol-file", symbolText, qel::fuzz::asmsymFields(symbolText, qel::core::CStringArena::kMaxAllocation - 1), "\x01");
    std::printf("loader_edge_seeds: %zu, %zu and %zu seeds\n", dwarf2.count(), dwarf1Seeds.count(), ieee695.count());
    return 0;
}
