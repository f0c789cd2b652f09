/*
 * Turns a description of a kernel's symbols and tables into assembler text and has gcc link it
 * into a 32-bit ELF file. KernelImage::source writes the main unit and startupSource an optional
 * second one; buildKernelImage saves them to files and passes section addresses to the linker.
 * buildText joins the same inputs into one string without building anything. The other public
 * functions edit an image or make a sample one, so they have to run before the build to have an
 * effect on it.
 */
#include "tests/support/kernel_image/kernel_image.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qel::test {

namespace {

// These names are kept out of .globl, and with a start-up unit they are defined in that unit
// alone. Both source and startupSource ask here, so that a name is not set twice or left out.
bool startupLocal(const std::string& name) {
    for (const char* local : kStartupLocals) {
        if (name == local) return true;
    }
    return false;
}

// Names the section both in the assembler text and in the linker's --section-start option, which
// have to agree.
std::string placedSection(const std::string& table) { return ".knat" + table; }

}  // namespace

std::string KernelImage::source() const {
    std::ostringstream s;
    s << ".text\n";
    // Code bytes first, then the labels at their offsets in order.
    std::map<std::uint32_t, std::string> byOffset;
    // Sorted by offset because .org can only move forward within a section.
    for (const auto& [name, offset] : labels) byOffset.emplace(offset, name);
    std::uint32_t next = 0;
    if (!code.empty()) {
        for (const std::uint8_t b : code) s << ".byte " << unsigned{b} << "\n";
        next = static_cast<std::uint32_t>(code.size());
    }
    for (const auto& [offset, name] : byOffset) {
        if (offset >= next) s << ".org " << offset << "\n";
        s << ".globl " << name << "\n" << name << ":\n";
        if (offset >= next) {
            // The label gets a byte of its own and the next free offset moves past it: in
            // sampleKernel _start takes offset 0 and worker offset 1.
            s << ".byte 0\n";
            next = offset + 1;
        }
    }
    if (code.empty() && byOffset.empty()) s << ".byte 0\n";
    // The assembler writes line rows for instructions and not for .byte data, so an instruction is
    // needed here.
    if (lineInfo) s << "nop\n";
    for (const auto& [name, value] : values) {
        if (!startupLocal(name)) s << ".globl " << name << "\n";
        // A start-up name is still set here when there is no start-up unit, but without .globl it
        // stays local to this unit.
        if (!startupLocal(name) || startupUnit.empty()) s << ".set " << name << ", " << value << "\n";
    }
    for (const auto& [name, table] : tables) {
        // A table with a fixed address becomes just a symbol with that value; its entries are not
        // written.
        if (table.at) s << ".globl " << name << "\n.set " << name << ", " << *table.at << "\n";
    }
    const auto entries = [&s](const std::string& name, const Table& table) {
        s << ".globl " << name << "\n" << name << ":\n";
        // A unit of 1 or 2 bytes has its own directive, and any other value is written as 4-byte
        // entries.
        const char* directive = table.unit == 1 ? ".byte" : table.unit == 2 ? ".short" : ".long";
        for (const std::uint32_t v : table.values) s << directive << " " << v << "\n";
        // An empty table still takes a byte, or its label would share the address of whatever
        // follows it.
        if (table.values.empty()) s << ".byte 0\n";
    };
    s << ".section .kndata,\"aw\"\n";
    bool any = false;
    for (const auto& [name, table] : tables) {
        // The tables left here share .kndata and start on a multiple of 4; those with placedAt get
        // a section each further down, so that the linker can put them at their own address.
        if (table.at || table.placedAt) continue;
        any = true;
        s << ".balign 4\n";
        entries(name, table);
    }
    // Keeps .kndata from being empty when no table goes into it.
    if (!any) s << ".byte 0\n";
    for (const auto& [name, table] : tables) {
        if (table.at || !table.placedAt) continue;
        s << ".section " << placedSection(name) << ",\"aw\"\n";
        entries(name, table);
    }
    return s.str();
}

std::string KernelImage::startupSource() const {
    if (startupUnit.empty()) return {};
    std::ostringstream s;
    // One instruction: the assembler describes a unit only when it holds
    // code, and the description is what makes the unit an object.
    s << ".text\nnop\n";
    for (const auto& [name, value] : values) {
        if (startupLocal(name)) s << ".set " << name << ", " << value << "\n";
    }
    return s.str();
}

void KernelImage::omit(const std::string& name) {
    values.erase(name);
    tables.erase(name);
    labels.erase(name);
}

std::string buildText(const KernelImage& image) {
    std::ostringstream text;
    // The zero bytes keep neighbouring parts from running together, so different images do not
    // give the same text by shifting characters from one part to the next.
    text << image.source() << '\0' << image.startupUnit << '\0' << image.startupSource() << '\0';
    for (const auto& [table, entries] : image.tables) {
        // These addresses go to the linker and do not appear in source(), so they are added here
        // to tell apart two images that differ only in placement.
        if (!entries.at && entries.placedAt) text << placedSection(table) << '=' << *entries.placedAt << '\0';
    }
    return text.str();
}

std::optional<std::filesystem::path> buildKernelImage(const KernelImage& image, const std::filesystem::path& folder,
                                                      const std::string& name) {
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // gcc reads it.
    std::ofstream(folder / (name + ".s")) << image.source();
    std::ostringstream build;
    std::string startupObject;
    if (!image.startupUnit.empty()) {
        // The start-up module is the same in most images: an object built
        // for an earlier one, while it is still there, serves this one.
        static std::map<std::string, std::filesystem::path> builtObjects;
        // The unit's name is part of the key because it ends up in the object's debugging
        // information; equal text under another name needs another object.
        const std::string unitText = image.startupUnit + '\0' + image.startupSource();
        const auto built = builtObjects.find(unitText);
        if (built != builtObjects.end() && std::filesystem::exists(built->second)) {
            startupObject = "'" + built->second.string() + "'";
        } else {
            // The unit keeps its own name as the object's name: it is
            // written under that name into a folder of this image's own.
            const std::filesystem::path unitFolder = folder / (name + "-startup");
            std::filesystem::create_directories(unitFolder);
            std::ofstream(unitFolder / image.startupUnit) << image.startupSource();
            // Made absolute because the commands change folder before they use it.
            const std::filesystem::path object = std::filesystem::absolute(folder / (name + "-startup.o"));
            build << "cd '" << unitFolder.string() << "' && gcc -m32 -c -x assembler -Wa,--gdwarf-2 '"
                  << image.startupUnit << "' -o '" << object.string() << "' 2>/dev/null && ";
            // Recorded before gcc has run, so the exists test above is what keeps a later image
            // from relying on an object that is not there.
            builtObjects.insert_or_assign(unitText, object);
            startupObject = "'" + object.string() + "'";
        }
    }
    // std::hex stays in force on the stream, so the placed addresses in the loop below are written
    // in base 16 as well.
    build << "cd '" << folder.string() << "' && gcc -m32 -gdwarf-2 -nostdlib -static -Wl,-e,0 -Wl,-Ttext=0x"
          << std::hex << kCodeBase << " -Wl,--section-start=.kndata=0x" << kDataBase
          << " -Wl,--build-id=none";
    for (const auto& [table, entries] : image.tables) {
        if (!entries.at && entries.placedAt)
            build << " -Wl,--section-start=" << placedSection(table) << "=0x" << *entries.placedAt;
    }
    build << " " << name << ".s " << startupObject << " -o " << name << ".elf 2>/dev/null";
    if (std::system(build.str().c_str()) != 0) return std::nullopt;
    return folder / (name + ".elf");
}

void placeAtTop(KernelImage::Table& table) {
    // Puts the table's last byte at kTopOfMemory: 8 bytes start at kTopOfMemory - 7. An empty
    // table counts as one byte, as source() writes one for it. Call this after the values are
    // filled in, since the address depends on their size.
    table.placedAt = kTopOfMemory + 1 - std::max<std::uint32_t>(table.bytes(), 1);
}

// Writes a circular queue: head takes the first id, and each id's entry holds the id after it, the
// last pointing back to the first. Ids count from 1, so id n uses entry n - 1. With ids 3, 1, 4
// the head is 3, entry 2 holds 1, entry 0 holds 4 and entry 3 holds 3. An empty list sets head to
// 0 and leaves existing links as they are.
void setQueue(KernelImage& image, const std::string& links, std::uint32_t& head, const std::vector<int>& ids) {
    head = ids.empty() ? 0 : static_cast<std::uint32_t>(ids.front());
    auto& table = image.tables[links];
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(ids[i] - 1);
        // Grows the table just far enough for this id and fills new entries with 0; a longer table
        // keeps its size.
        if (table.values.size() <= at) table.values.resize(at + 1, 0);
        table.values[at] = static_cast<std::uint32_t>(ids[(i + 1) % ids.size()]);
    }
}

KernelImage sampleKernel() {
    KernelImage k;
    k.labels = {{"_start", 0}, {"worker", 1}};
    k.values = {{"kn_version", 0x1200}, {"__NUM_TSK", 5},     {"__NUM_PRI", 3},       {"__NUM_FLG", 2},
                {"__NUM_SEM", 1},       {"__NUM_MBX", 2},     {"__NUM_CYH", 2},       {"__NUM_ALH", 2},
                {"__NUM_MPL", 1},       {"__SYS_INITIAL", 0x10100}, {"__END_INIT", 0x10200},
                {"__Sys_Sp", 0x5000},   {"USE_TIMER", 1},     {"USE_SYSTEM_TIME", 1}, {"__KN_HEAPSIZE", 0},
                {"__KN_TIMEOUT", 0},    {"FAR_MSG_MODEL", 0}};
    // Each table is given as its unit in bytes and then its entries. The sizes go with the counts
    // above: the __TCB_ tables have five entries, as __NUM_TSK says, and __RdyQ has three, as
    // __NUM_PRI says. In __TCB_for the third entry 5 and the fifth entry 3 form the ring that
    // setQueue would write for ids 3 and 5.
    k.tables = {
        {"__DBG_MODE", {1, {0x80}}},
        {"__RUNtsk", {1, {1}}},
        {"__RdyQ", {1, {1, 2, 0}}},
        {"__TCB_for", {1, {1, 2, 5, 0, 3}}},
        {"__TCB_stat", {1, {0, 0, 14, 1, 6 | 0x80 | 0x40}}},
        {"__TCB_pri", {1, {1, 2, 3, 3, 2}}},
        {"__TCB_wup", {2, {0, 1, 0, 0, 2}}},
        {"__FCB_flg", {2, {0x00FF, 0x0001}}},
        {"__SCB_cnt", {2, {2}}},
        {"__D_SCB_CNT", {2, {3}}},
        {"__FCB_flgQ", {1, {3, 0}}},
        {"__SCB_semQ", {1, {0}}},
        {"__MCB_mbxQ", {1, {0, 0}}},
        {"__TCB_tmr_flg", {2, {0, 0, 0x10, 0, 0x20}}},
        {"__TCB_opt", {1, {0, 0, 3, 0, 0}}},
        {"__TmrQ", {1, {3}}},
        {"__D_CHCB_CNT", {2, {0x100, 0x200}}},
        {"__D_CHCB_ENT", {4, {0x10000, 0x10001}}},
        {"__CHCB_cnt", {2, {5, 6}}},
        {"__CHCB_stat", {1, {1, 0}}},
        {"__Sys_time", {2, {1, 2, 3}}},
        {"__AHCB_stat", {1, {1}}},
        {"__D_AHCB_ID_TABLE", {1, {2, 1}}},
        {"__D_AHCB_TIM_U", {2, {0, 0}}},
        {"__D_AHCB_TIM_M", {2, {0, 0}}},
        {"__D_AHCB_TIM_L", {2, {0x40, 0x80}}},
        {"__D_AHCB_ENT", {4, {0x10001, 0}}},
        {"__D_TCB_ENT", {4, {0x10000, 0x10001, 0x20000, 0x20000, 0x20000}}},
        // Mailbox 1: a ring of four 2-byte messages holding two, wrapped.
        {"__MCB_cnt", {2, {4, 0}}},
        {"__MCB_read", {2, {6, 0}}},
        {"__MCB_write", {2, {2, 0}}},
        {"__D_MCB_SIZ", {2, {8, 8}}},
        {"__D_MCB_BASE", {4, {0x31000, 0x31010}}},
        {"__D_TCB_CTX", {2, {0, 0x03, 0, 0, 0}}},
        {"__D_TCB_SP", {4, {0x5100, 0x5200, 0x5300, 0x5400, 0x5500}}},
        {"__TCB_sp", {4, {0, 0x5180, 0, 0, 0}}},
        {"__D_PCB_SIZE", {2, {0x40}}},
        {"__D_PCB_MAP", {2, {0x000F}}},
        {"__PCB_map", {2, {0x0005}}},
        {"__D_PCB_ADR", {4, {0x34000}}},
    };
    return k;
}

}  // namespace qel::test
