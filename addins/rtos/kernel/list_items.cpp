/*
 * Formats the rows of cyclic handlers, alarm handlers and memory pools, none of which list waiting
 * tasks. Most values come from the snapshot tables in KernelInfo, but labels and the heap's free
 * lists are fetched from the target while the texts are built. Damage or a failed read is only
 * noted in KernelInfo; the caller has to check for it and discard the rows.
 */
#include "addins/rtos/kernel/list_items.h"

#include "addins/rtos/library/target_values.h"

#include <bit>
#include <unordered_set>

namespace qel::rtos {

std::string labelText(KernelInfo& info, std::uint32_t address) {
    const auto label = info.target().labelAt(address);
    // The eight dashes stand in for an address without a label.
    return label ? "(" + *label + ")" : std::string("(--------)");
}

std::vector<std::string> CyclicHandlerItem::RowTexts(int row) {
    const auto r = static_cast<std::size_t>(row);
    const std::uint32_t entry = info_->value(KnTable::D_CHCB_ENT, r);
    const std::uint32_t state = info_->value(KnTable::CHCB_stat, r);
    return {format("%3d", row + 1),
            format("%06XH", entry),
            labelText(*info_, entry),
            format("%04XH", info_->value(KnTable::D_CHCB_CNT, r)),
            format("%04XH", info_->value(KnTable::CHCB_cnt, r)),
            state == 0 ? "TCY_OFF" : state == 1 ? "TCY_ON" : "No Status!!"};
}

void AlarmHandlerItem::UpdateRows() {
    if (!valid()) return;
    rows_.clear();
    const std::uint32_t alarms = info_->count(KnCount::Alarms);
    // Without alarm handlers the state table is not consulted, and the list comes out empty.
    const std::uint32_t remaining = alarms != 0 ? info_->value(KnTable::AHCB_stat, 0) : 0;
    if (remaining > alarms) {
        // More handlers to run than the kernel has: the positions would lie
        // outside the tables.
        info_->noteCorrupt();
        count_ = 0;
        return;
    }
    rows_.resize(remaining);
    // Fills from the back so the positions rise. With 5 alarms and 2 remaining, k = 1 puts 4 in
    // rows_[1] and k = 2 puts 3 in rows_[0], giving {3, 4}.
    for (std::uint32_t k = 1; k <= remaining; ++k) rows_[remaining - k] = static_cast<int>(alarms - k);
    count_ = countRows();
}

std::vector<std::string> AlarmHandlerItem::RowTexts(int row) {
    const auto i = static_cast<std::size_t>(objectOf(row));
    // With 5 alarms, position 3 takes its id from entry 3 and the rest from entry 1. The
    // subtraction cannot wrap, since UpdateRows stores only positions below the alarm count.
    const std::size_t j = info_->count(KnCount::Alarms) - 1 - i;
    const std::uint32_t entry = info_->value(KnTable::D_AHCB_ENT, j);
    return {format("%3u", info_->value(KnTable::D_AHCB_ID_TABLE, i)), format("%06XH", entry),
            labelText(*info_, entry),
            format("%04XH : %04XH : %04XH", info_->value(KnTable::D_AHCB_TIM_U, j),
                   info_->value(KnTable::D_AHCB_TIM_M, j), info_->value(KnTable::D_AHCB_TIM_L, j))};
}

int MemoryPoolItem::countRows() const {
    // A heap adds four rows, one per size class, after the fixed pools: 3 pools and a heap make 7
    // rows.
    return static_cast<int>(info_->count(KnCount::Pools)) + (info_->heapSize() != 0 ? 4 : 0);
}

namespace {
// A pool map: the first byte in memory holds blocks 1-8, the second 9-16.
std::uint32_t blockMap(const KernelInfo& info, KnTable table, std::size_t pool) {
    const std::uint8_t* bytes = info.entryBytes(table, pool);
    // Bit 0 is block 1. An entry without bytes counts as a map with no bits set.
    return bytes ? std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) : 0;
}
}  // namespace

std::string MemoryPoolItem::GetFreeBlocks(int row) const {
    const auto r = static_cast<std::size_t>(row);
    const std::uint32_t free = blockMap(*info_, KnTable::PCB_map, r);
    const int total = std::popcount(blockMap(*info_, KnTable::D_PCB_MAP, r));
    std::string map;
    for (int block = 16; block >= 1; --block) {
        // Block 16 is leftmost. A pool of 4 blocks with free bits 0101 gives twelve dashes and
        // then 0101, shown with the count 2.
        map += block > total ? '-' : (free >> (block - 1)) & 1 ? '1' : '0';
    }
    return format("%3d (%s)", std::popcount(free), map.c_str());
}

std::string MemoryPoolItem::heapFreeBlocks(int heapClass) const {
    const auto k = static_cast<std::size_t>(heapClass);
    const std::uint32_t unit = info_->value(KnTable::memunits, k);
    // A unit of 1 would make the size below 0 and the division fail; a unit of 0 would wrap.
    if (unit <= 1) return " --";
    // A unit of 3 means 3 * 8 - 8 = 16 bytes, so a heap of 160 bytes gives a maximum of 10.
    const std::uint32_t size = unit * 8 - 8;
    const std::uint32_t maximum = info_->heapSize() / size;
    const std::uint32_t top = std::min<std::uint32_t>(info_->target().topAddress(), 0xFFFFFF);
    std::uint32_t count = 0;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t p = info_->value(KnTable::memt, k); p != 0;) {
        // Three guards on a list read from target memory: an address above the top, a count
        // already past the maximum, and a block met before, which means a loop.
        if (p > top || count > maximum || !seen.insert(p).second) {
            info_->noteCorrupt();
            return kCorruptData;
        }
        ++count;
        // The first 4 bytes of a free block hold the next address, which replaces p; 0 ends the
        // list.
        if (!info_->target().readValue(p, 4, p)) {
            info_->noteReadFailure();
            return {};
        }
    }
    return format("%3u", count);
}

std::vector<std::string> MemoryPoolItem::RowTexts(int row) {
    const int pools = static_cast<int>(info_->count(KnCount::Pools));
    if (row < pools) {
        const auto r = static_cast<std::size_t>(row);
        return {format("[F]%3d", row + 1), format("%06XH", info_->value(KnTable::D_PCB_ADR, r)),
                format("%8u", info_->value(KnTable::D_PCB_SIZE, r)),
                format("%13d", std::popcount(blockMap(*info_, KnTable::D_PCB_MAP, r))), GetFreeBlocks(row)};
    }
    const int k = row - pools;
    // Signed, so that a unit of 0 prints as -8 and not as a huge number.
    const auto unit = static_cast<std::int32_t>(info_->value(KnTable::memunits, static_cast<std::size_t>(k)));
    return {format("[V](%1d)", k + 1), format("%06XH", info_->value(KnTable::memt, static_cast<std::size_t>(k))),
            format("%8d", unit * 8 - 8), "           --", heapFreeBlocks(k)};
}

}  // namespace qel::rtos
