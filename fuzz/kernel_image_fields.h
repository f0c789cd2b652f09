// The kernel-state reader's input for its fuzz target (kernel_image_fuzz.cpp)
// made whole: the counts of each kind of object, the switches, where each
// table lies, and an image of target memory holding three tasks (two ready
// in a ring, one waiting on a semaphore, one on the timer queue), a
// mailbox with messages in its ring, a cyclic handler, an alarm, a pool and
// a heap class with a free list. And its table of fields
// (fuzz/field_edges.h): each count (against the most objects a count
// gives), each table's place (against the last place it fits in the
// image), and each entry of each table the reader reads: task numbers
// against the tasks, a mailbox's read and write offsets and count against
// its ring's size, addresses against the image's end, any other entry
// against its own value (valid there, the last one plus one past it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/field_edges.h"

namespace qel::fuzz {

namespace kernel_image {

inline constexpr std::uint32_t kBase = 0x4000;  // where the target's image starts
inline constexpr std::size_t kImageSize = 0x4000;
inline constexpr std::size_t kTablesAt = 0x100;
inline constexpr std::size_t kRingAt = 0x3000, kStacksAt = 0x3400, kHeapAt = 0x3C00;
inline constexpr std::uint64_t kMostObjects = 255;

// Which count gives a table's entries.
enum class Per { One, Four, Tasks, Priorities, Flags, Semaphores, Mailboxes, Cyclics, Alarms, Pools };
// What an entry's bound is.
enum class Bound { Value, Task, Ring, Address };

struct TableField {
    const char* name;
    int width;
    Per per;
    Bound bound;
};

// In the reader's order of tables (its table index is the place here).
inline constexpr TableField kTables[] = {
    {"RUNtsk", 1, Per::One, Bound::Task},         {"AHCB_stat", 1, Per::One, Bound::Value},
    {"Sys_time", 6, Per::One, Bound::Value},      {"TCB_pri", 1, Per::Tasks, Bound::Value},
    {"TCB_stat", 1, Per::Tasks, Bound::Value},    {"TCB_wup", 2, Per::Tasks, Bound::Value},
    {"TCB_tmr_flg", 2, Per::Tasks, Bound::Value}, {"TCB_opt", 1, Per::Tasks, Bound::Value},
    {"D_TCB_ENT", 4, Per::Tasks, Bound::Address}, {"TCB_flg", 2, Per::Tasks, Bound::Value},
    {"RdyQ", 1, Per::Priorities, Bound::Task},    {"TCB_for", 1, Per::Tasks, Bound::Task},
    {"TmrQ", 1, Per::One, Bound::Task},           {"TCB_tmrq_for", 1, Per::Tasks, Bound::Task},
    {"FCB_flgQ", 1, Per::Flags, Bound::Task},     {"FCB_flg", 2, Per::Flags, Bound::Value},
    {"SCB_semQ", 1, Per::Semaphores, Bound::Task}, {"SCB_cnt", 2, Per::Semaphores, Bound::Value},
    {"D_SCB_CNT", 2, Per::Semaphores, Bound::Value}, {"MCB_mbxQ", 1, Per::Mailboxes, Bound::Task},
    {"MCB_cnt", 2, Per::Mailboxes, Bound::Ring},  {"D_MCB_BASE", 4, Per::Mailboxes, Bound::Address},
    {"MCB_read", 2, Per::Mailboxes, Bound::Ring}, {"MCB_write", 2, Per::Mailboxes, Bound::Ring},
    {"D_MCB_SIZ", 2, Per::Mailboxes, Bound::Value}, {"D_CHCB_CNT", 2, Per::Cyclics, Bound::Value},
    {"CHCB_stat", 1, Per::Cyclics, Bound::Value}, {"CHCB_cnt", 2, Per::Cyclics, Bound::Value},
    {"D_CHCB_ENT", 4, Per::Cyclics, Bound::Address}, {"D_AHCB_ID_TABLE", 1, Per::Alarms, Bound::Value},
    {"D_AHCB_TIM_U", 2, Per::Alarms, Bound::Value}, {"D_AHCB_TIM_M", 2, Per::Alarms, Bound::Value},
    {"D_AHCB_TIM_L", 2, Per::Alarms, Bound::Value}, {"D_AHCB_ENT", 4, Per::Alarms, Bound::Address},
    {"D_PCB_SIZE", 2, Per::Pools, Bound::Value},  {"D_PCB_MAP", 2, Per::Pools, Bound::Value},
    {"PCB_map", 2, Per::Pools, Bound::Value},     {"D_PCB_ADR", 4, Per::Pools, Bound::Address},
    {"memunits", 2, Per::Four, Bound::Value},     {"memt", 8, Per::Four, Bound::Address},
    {"TCB_sp", 4, Per::Tasks, Bound::Address},    {"D_TCB_CTX", 2, Per::Tasks, Bound::Value},
};
inline constexpr std::size_t kTableCount = sizeof kTables / sizeof kTables[0];

// The input's counts, in the order of Per from Tasks.
inline constexpr std::uint8_t kCounts[8] = {3, 2, 1, 1, 1, 1, 1, 1};
inline constexpr std::uint16_t kRingSize = 8;

inline std::size_t entries(Per per) {
    switch (per) {
    case Per::One: return 1;
    case Per::Four: return 4;
    default: return kCounts[static_cast<int>(per) - static_cast<int>(Per::Tasks)];
    }
}

struct Image {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kImageSize, 0);
    std::size_t tableAt[kTableCount] = {};

    void put(std::size_t at, int width, std::uint64_t value) {
        for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void entry(std::size_t table, std::size_t index, std::uint64_t value) {
        put(tableAt[table] + index * kTables[table].width, kTables[table].width, value);
    }
};

inline std::size_t tableIndex(const char* name) {
    for (std::size_t t = 0; t < kTableCount; ++t)
        if (std::string(kTables[t].name) == name) return t;
    return kTableCount;
}

// The whole input: little-endian, every switch on.
inline Image image() {
    Image m;
    for (int i = 0; i < 8; ++i) m.bytes[i] = kCounts[i];
    m.bytes[8] = 1;     // USE_SYSTEM_TIME
    m.bytes[9] = 1;     // USE_TIMER
    m.bytes[10] = 1;    // __KN_TIMEOUT
    m.bytes[11] = 0;    // FAR_MSG_MODEL: two-byte messages
    m.bytes[12] = 1;    // a heap ...
    m.bytes[13] = 0x10;  // ... of 0x100 bytes
    std::size_t at = kTablesAt;
    for (std::size_t t = 0; t < kTableCount; ++t) {
        m.tableAt[t] = at;
        m.bytes[16 + 2 * t] = static_cast<std::uint8_t>(at >> 8);
        m.bytes[17 + 2 * t] = static_cast<std::uint8_t>(at);
        at += (entries(kTables[t].per) * kTables[t].width + 3) / 4 * 4;
    }
    const auto e = [&](const char* table, std::size_t index, std::uint64_t value) {
        m.entry(tableIndex(table), index, value);
    };
    e("RUNtsk", 0, 1);
    e("RdyQ", 0, 1);
    e("TCB_for", 0, 2);
    e("TCB_for", 1, 1);
    e("TCB_for", 2, 3);
    e("TCB_stat", 2, 0x16);  // waiting on a semaphore
    e("SCB_semQ", 0, 3);
    e("TCB_stat", 1, 0x06);  // delayed, on the timer queue
    e("TmrQ", 0, 2);
    e("TCB_tmrq_for", 1, 2);
    e("TCB_tmr_flg", 1, 5);
    e("D_MCB_SIZ", 0, kRingSize);
    e("MCB_cnt", 0, 4);
    e("MCB_read", 0, 2);
    e("MCB_write", 0, 6);
    e("D_MCB_BASE", 0, kBase + kRingAt);
    for (std::size_t i = 0; i < kRingSize + 4; ++i) m.bytes[kRingAt + i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    for (std::size_t task = 0; task < kCounts[0]; ++task) {
        e("TCB_sp", task, kBase + kStacksAt + 0x40 * task);
        e("D_TCB_CTX", task, 0x20FF);  // every register saved, the PC 0x20 up
        e("TCB_pri", task, task + 1);
    }
    e("D_CHCB_CNT", 0, 10);
    e("CHCB_cnt", 0, 3);
    e("CHCB_stat", 0, 1);
    e("D_AHCB_ID_TABLE", 0, 1);
    e("D_PCB_SIZE", 0, 16);
    e("D_PCB_MAP", 0, 0x0F);
    e("PCB_map", 0, 0x05);
    e("D_PCB_ADR", 0, kBase + kHeapAt);
    e("memunits", 0, 4);
    e("memt", 0, kBase + kHeapAt + 0x100);
    m.put(kHeapAt + 0x100, 4, kBase + kHeapAt + 0x140);  // two free blocks, then the list's end
    return m;
}

}  // namespace kernel_image

inline FieldTable kernelImageFields(const kernel_image::Image& m) {
    using namespace kernel_image;
    FieldTable table;
    for (int i = 0; i < 8; ++i) table.push_back({"count" + std::to_string(i), std::size_t(i), 1, Encoding::Little, kMostObjects});
    for (std::size_t t = 0; t < kTableCount; ++t) {
        const std::size_t bytes = entries(kTables[t].per) * kTables[t].width;
        table.push_back({std::string(kTables[t].name) + "-place", 16 + 2 * t, 2, Encoding::Big, kImageSize - bytes});
    }
    const std::uint64_t ring = kRingSize;
    for (std::size_t t = 0; t < kTableCount; ++t) {
        const TableField& f = kTables[t];
        for (std::size_t k = 0; k < entries(f.per); ++k) {
            const std::size_t at = m.tableAt[t] + k * f.width;
            const int width = f.width > 4 ? 4 : f.width;
            std::uint64_t value = 0;
            for (int i = 0; i < width; ++i) value |= std::uint64_t{m.bytes[at + i]} << (8 * i);
            std::uint64_t bound = value;
            if (f.bound == Bound::Task) bound = kCounts[0];
            if (f.bound == Bound::Ring) bound = ring;
            if (f.bound == Bound::Address) bound = kBase + kImageSize;
            table.push_back({std::string(f.name) + "-" + std::to_string(k), at, std::size_t(width), Encoding::Little, bound});
        }
    }
    return table;
}

}  // namespace qel::fuzz
