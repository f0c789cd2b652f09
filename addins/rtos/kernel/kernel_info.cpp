/*
 * Copies the kernel's tables from the target into fixed buffers and decodes entries from there.
 * ReadConfiguration comes first: it finds the counts, switches and table addresses by symbol.
 * ReadStaticTables then fetches the constant tables, and TakeSnapshot fetches the changing ones at
 * each stop. version_ stays 0 until the configuration is complete, which blocks the later steps,
 * and valid_ becomes true only after every read of a snapshot has succeeded. The accessors work on
 * the copies and do not touch the target.
 */
#include "addins/rtos/kernel/kernel_info.h"

#include "addins/rtos/library/target_values.h"

#include <cstring>

namespace qel::rtos {
namespace {

constexpr int N = kMaxObjects;
// Each entry gives a symbol, the bytes per entry and the largest number of entries. The order has
// to be that of KnTable, because tableInfo uses the enum value as the index; an entry out of place
// would pair tables with the wrong symbol and width.
constexpr std::array<KnTableInfo, kKnTables> kTables{{
    {"__RUNtsk", 1, 1}, {"__AHCB_stat", 1, 1}, {"__Sys_time", 6, 1},
    {"__TCB_pri", 1, N}, {"__TCB_stat", 1, N}, {"__TCB_wup", 2, N}, {"__TCB_tmr_flg", 2, N}, {"__TCB_opt", 1, N},
    {"__D_TCB_ENT", 4, N}, {"__TCB_flg", 2, N},
    {"__RdyQ", 1, N}, {"__TCB_for", 1, N}, {"__TmrQ", 1, 1}, {"__TCB_tmrq_for", 1, N},
    {"__FCB_flgQ", 1, N}, {"__FCB_flg", 2, N},
    {"__SCB_semQ", 1, N}, {"__SCB_cnt", 2, N}, {"__D_SCB_CNT", 2, N},
    {"__MCB_mbxQ", 1, N}, {"__MCB_cnt", 2, N}, {"__D_MCB_BASE", 4, N}, {"__MCB_read", 2, N},
    {"__MCB_write", 2, N}, {"__D_MCB_SIZ", 2, N},
    {"__D_CHCB_CNT", 2, N}, {"__CHCB_stat", 1, N}, {"__CHCB_cnt", 2, N}, {"__D_CHCB_ENT", 4, N},
    {"__D_AHCB_ID_TABLE", 1, N}, {"__D_AHCB_TIM_U", 2, N}, {"__D_AHCB_TIM_M", 2, N}, {"__D_AHCB_TIM_L", 2, N},
    {"__D_AHCB_ENT", 4, N},
    {"__D_PCB_SIZE", 2, N}, {"__D_PCB_MAP", 2, N}, {"__PCB_map", 2, N}, {"__D_PCB_ADR", 4, N},
    {"_memunits", 2, 4}, {"__memt", 8, 4},
    {"__TCB_sp", 4, N}, {"__D_TCB_CTX", 2, N},
}};

using T = KnTable;
// Looked up after the counts and the two start-up switches, in this order;
// the heap and time-out tables follow only when their switch is on.
constexpr T kSymbolOrderFirst[] = {
    T::RUNtsk, T::AHCB_stat, T::Sys_time, T::TCB_pri, T::TCB_stat, T::TCB_wup, T::TCB_tmr_flg, T::TCB_opt,
    T::D_TCB_ENT, T::RdyQ, T::TCB_for, T::TmrQ, T::FCB_flgQ, T::FCB_flg, T::SCB_semQ, T::SCB_cnt, T::D_SCB_CNT,
    T::MCB_mbxQ, T::MCB_cnt, T::D_MCB_BASE, T::MCB_read, T::MCB_write, T::D_MCB_SIZ, T::D_CHCB_CNT, T::CHCB_stat,
    T::CHCB_cnt, T::D_CHCB_ENT, T::D_AHCB_ID_TABLE, T::D_AHCB_TIM_U, T::D_AHCB_TIM_M, T::D_AHCB_TIM_L,
    T::D_AHCB_ENT, T::TCB_sp, T::D_TCB_CTX,
};
// Looked up even when the pool count is 0, so a kernel without pools must still define these
// symbols.
constexpr T kPoolTables[] = {T::D_PCB_SIZE, T::D_PCB_MAP, T::PCB_map, T::D_PCB_ADR};

}  // namespace

const KnTableInfo& tableInfo(KnTable table) { return kTables[static_cast<std::size_t>(table)]; }

// Every buffer gets its full capacity once, and readTable never asks for more than that. The zeros
// mean that a table not yet read decodes as 0.
KernelInfo::KernelInfo(KernelTarget& target) : target_(target) {
    for (std::size_t i = 0; i < kKnTables; ++i) {
        image_[i].assign(static_cast<std::size_t>(kTables[i].width) * kTables[i].capacity, 0);
    }
}

// version_ is cleared first and set last, so any missing symbol leaves it at 0 and the other steps
// do nothing. A kn_version whose value is 0 has the same effect. Counts found before the failure
// stay changed.
void KernelInfo::ReadConfiguration() {
    version_ = 0;
    staticRead_ = false;
    const auto knVersion = target_.symbol("kn_version");
    if (!knVersion) return;
    // Counts and switches keep their low eight bits.
    const auto byteSymbol = [this](const char* name, std::uint32_t& into) {
        const auto v = target_.symbol(name);
        if (v) into = *v & 0xFF;
        return v.has_value();
    };
    const char* const countNames[] = {"__NUM_TSK", "__NUM_PRI", "__NUM_FLG", "__NUM_SEM",
                                      "__NUM_MBX", "__NUM_CYH", "__NUM_ALH"};
    // The position in the list is the index into counts_, so the names must keep the order of
    // KnCount. The pool count is looked up separately further down.
    for (std::size_t i = 0; i < 7; ++i) {
        if (!byteSymbol(countNames[i], counts_[i])) return;
    }
    // The two switches are locals of the kernel's start-up module.
    const auto remembered = target_.currentObject();
    // The second module name is tried only when the first cannot be made the scope.
    if (!target_.setObjectScope("crt0kn.rvn")) target_.setObjectScope("start.rvn");
    const bool switches = byteSymbol("USE_SYSTEM_TIME", useSystemTime_) && byteSymbol("USE_TIMER", useTimer_);
    // The scope is put back before the result is tested, so a missing switch does not leave the
    // start-up module selected.
    if (remembered) target_.setObjectScope(remembered->c_str());
    if (!switches) return;

    const auto address = [this](const char* name, std::uint32_t& into) {
        const auto v = target_.symbol(name);
        if (v) into = *v;
        return v.has_value();
    };
    // These two addresses bound the initialisation code, and TakeSnapshot compares the program
    // counter with them.
    if (!address("__SYS_INITIAL", sysInitial_) || !address("__END_INIT", endInit_)) return;
    for (const T t : kSymbolOrderFirst) {
        if (!address(tableInfo(t).symbol, addresses_[index(t)])) return;
    }
    if (!byteSymbol("__NUM_MPL", counts_[static_cast<std::size_t>(KnCount::Pools)])) return;
    if (!byteSymbol("FAR_MSG_MODEL", farMsgModel_)) return;
    if (!address("__KN_HEAPSIZE", heapSize_)) return;
    if (!address("__DBG_MODE", debugModeAddress_)) return;
    for (const T t : kPoolTables) {
        if (!address(tableInfo(t).symbol, addresses_[index(t)])) return;
    }
    // The symbol's value is itself the size; nothing is read from memory for it. TakeSnapshot
    // tests the same condition, so it does not read these two tables through an address that was
    // never looked up. knTimeout_ works alike for its tables.
    if (heapSize_ != 0) {
        if (!address("_memunits", addresses_[index(T::memunits)])) return;
        if (!address("__memt", addresses_[index(T::memt)])) return;
    }
    if (!byteSymbol("__KN_TIMEOUT", knTimeout_)) return;
    if (knTimeout_ != 0) {
        if (!address("__TCB_flg", addresses_[index(T::TCB_flg)])) return;
        if (!address("__TCB_tmrq_for", addresses_[index(T::TCB_tmrq_for)])) return;
    }
    bigEndian_ = target_.bigEndian();
    version_ = *knVersion;
}

// Ten entries of width 4 read 40 bytes. A count of 0 succeeds without asking the target, so a
// kernel lacking some kind of object is no failure. Entries beyond the number read keep their
// former bytes.
bool KernelInfo::readTable(KnTable table, std::uint32_t entries) {
    const KnTableInfo& info = tableInfo(table);
    const std::uint32_t capped = std::min<std::uint32_t>(entries, static_cast<std::uint32_t>(info.capacity));
    if (capped == 0) return true;
    return target_.read(addresses_[index(table)], capped * static_cast<std::uint32_t>(info.width),
                        image_[index(table)].data());
}

// Used where a table does not apply, so that values from an earlier snapshot do not linger in it.
void KernelInfo::zeroTable(KnTable table, std::uint32_t entries) {
    const KnTableInfo& info = tableInfo(table);
    const std::size_t bytes = std::min<std::size_t>(entries, static_cast<std::size_t>(info.capacity)) *
                              static_cast<std::size_t>(info.width);
    std::memset(image_[index(table)].data(), 0, bytes);
}

// The reporting form, which shows an error on failure. TakeSnapshot calls readStaticTables
// directly and so retries without a message.
void KernelInfo::ReadStaticTables() {
    if (version_ == 0) return;
    staticRead_ = readStaticTables();
    if (!staticRead_) {
        valid_ = false;
        target_.showCurrentError();
    }
}

bool KernelInfo::readStaticTables() {
    const std::uint32_t tasks = count(KnCount::Tasks);
    const std::uint32_t sems = count(KnCount::Semaphores);
    const std::uint32_t mbx = count(KnCount::Mailboxes);
    const std::uint32_t cyc = count(KnCount::Cyclics);
    const std::uint32_t alm = count(KnCount::Alarms);
    const std::uint32_t mpl = count(KnCount::Pools);
    const bool read = readTable(T::D_TCB_ENT, tasks) && readTable(T::D_SCB_CNT, sems) &&
                      readTable(T::D_MCB_BASE, mbx) && readTable(T::D_MCB_SIZ, mbx) &&
                      readTable(T::D_CHCB_CNT, cyc) && readTable(T::D_CHCB_ENT, cyc) &&
                      readTable(T::D_AHCB_ID_TABLE, alm) && readTable(T::D_AHCB_TIM_U, alm) &&
                      readTable(T::D_AHCB_TIM_M, alm) && readTable(T::D_AHCB_TIM_L, alm) &&
                      readTable(T::D_AHCB_ENT, alm) && readTable(T::D_PCB_SIZE, mpl) &&
                      readTable(T::D_PCB_MAP, mpl) && readTable(T::D_PCB_ADR, mpl) && readTable(T::D_TCB_CTX, tasks);
    // Set here as well because TakeSnapshot calls this function directly; after a successful retry
    // the constant tables are not read again at each stop.
    staticRead_ = read;
    return read;
}

// valid_ is cleared at the start, so every early return leaves the snapshot unusable. Failed reads
// of the changing data show an error, while a kernel that is not ready yet is passed over
// silently.
void KernelInfo::TakeSnapshot() {
    valid_ = false;
    corrupt_ = false;
    readFailed_ = false;
    if (version_ == 0) return;
    // Constant tables that could not be read after the load (the error was
    // shown then) are tried again, quietly, at each stop.
    if (!staticRead_ && !readStaticTables()) return;
    // The counter is checked against a range that excludes its end: with bounds 0x100 and 0x200,
    // 0x1FF still counts as initialising and 0x200 does not.
    const auto pc = target_.programCounter();
    if (!pc || !target_.read(debugModeAddress_, 1, &debugMode_)) {
        target_.showCurrentError();
        return;
    }
    // The kernel is initialising, or has not marked its data usable.
    if (sysInitial_ <= *pc && *pc < endInit_) return;
    // Only the top bit of the byte counts: 0x81 lets the snapshot go on, 0x01 ends it.
    if ((debugMode_ & 0x80) == 0) return;

    const std::uint32_t tasks = count(KnCount::Tasks);
    // From here on ok joins the reads. After the first failure the remaining reads are skipped, so
    // a single error is shown at the end.
    bool ok = readTable(T::RUNtsk, 1);
    if (useSystemTime_ != 0) {
        ok = ok && readTable(T::AHCB_stat, 1) && readTable(T::Sys_time, 1);
    } else {
        zeroTable(T::AHCB_stat, 1);
        zeroTable(T::Sys_time, 1);
    }
    ok = ok && readTable(T::TCB_pri, tasks) && readTable(T::TCB_stat, tasks) && readTable(T::TCB_wup, tasks) &&
         readTable(T::TCB_tmr_flg, tasks) && readTable(T::TCB_opt, tasks);
    // With time-outs off, the address of TCB_flg was not looked up and the table is left alone.
    // With time-outs on but no flags, it is zeroed. ok is known to be true here, so assigning to
    // it loses no earlier failure.
    if (ok && tasks != 0 && knTimeout_ != 0) {
        if (count(KnCount::Flags) != 0) ok = readTable(T::TCB_flg, tasks);
        else zeroTable(T::TCB_flg, tasks);
    }
    // RdyQ has one entry per priority, not per task.
    ok = ok && readTable(T::RdyQ, count(KnCount::Priorities)) && readTable(T::TCB_for, tasks);
    if (useTimer_ != 0) ok = ok && readTable(T::TmrQ, 1);
    else zeroTable(T::TmrQ, 1);
    if (knTimeout_ != 0) ok = ok && readTable(T::TCB_tmrq_for, tasks);
    const std::uint32_t flags = count(KnCount::Flags);
    const std::uint32_t sems = count(KnCount::Semaphores);
    const std::uint32_t mbx = count(KnCount::Mailboxes);
    const std::uint32_t cyc = count(KnCount::Cyclics);
    ok = ok && readTable(T::FCB_flgQ, flags) && readTable(T::FCB_flg, flags) && readTable(T::SCB_semQ, sems) &&
         readTable(T::SCB_cnt, sems) && readTable(T::MCB_mbxQ, mbx) && readTable(T::MCB_cnt, mbx) &&
         readTable(T::MCB_read, mbx) && readTable(T::MCB_write, mbx) && readTable(T::CHCB_stat, cyc) &&
         readTable(T::CHCB_cnt, cyc) && readTable(T::PCB_map, count(KnCount::Pools));
    if (heapSize_ != 0) ok = ok && readTable(T::memunits, 4) && readTable(T::memt, 4);
    ok = ok && readTable(T::TCB_sp, tasks);
    // Some buffers may already hold new data at this point, mixed with old; valid_ staying false
    // marks them as not to be used.
    if (!ok) {
        target_.showCurrentError();
        return;
    }
    valid_ = true;
}

// The limit is the table's capacity, not the current count, so an entry between the two gives
// zeros or leftover bytes. The pointer leads into the buffer, whose contents change with the next
// read.
const std::uint8_t* KernelInfo::entryBytes(KnTable table, std::size_t entry) const {
    const KnTableInfo& info = tableInfo(table);
    if (entry >= static_cast<std::size_t>(info.capacity)) return nullptr;
    return image_[index(table)].data() + entry * static_cast<std::size_t>(info.width);
}

// The bytes 01 02 give 258 on a big-endian target and 513 on a little-endian one. At most four
// bytes are decoded, so the wider Sys_time and memt entries yield only their first four;
// entryBytes reaches the rest. An entry out of range gives 0, the same as a stored 0.
std::uint32_t KernelInfo::value(KnTable table, std::size_t entry) const {
    const std::uint8_t* bytes = entryBytes(table, entry);
    if (!bytes) return 0;
    const int width = std::min(tableInfo(table).width, 4);
    std::uint32_t v = 0;
    bytesToValues({bytes, static_cast<std::size_t>(width)}, 1, width, bigEndian_, &v);
    return v;
}

std::uint32_t KernelInfo::remainingTime(std::size_t taskIndex) const {
    return taskIndex < remaining_.size() ? remaining_[taskIndex] : 0;
}

// Remaining times are not read from the target here but stored by the caller. An index out of
// range is ignored, and remainingTime gives 0 for it.
void KernelInfo::setRemainingTime(std::size_t taskIndex, std::uint32_t time) {
    if (taskIndex < remaining_.size()) remaining_[taskIndex] = time;
}

}  // namespace qel::rtos
