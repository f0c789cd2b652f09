// The kernel's configuration, read from the program's symbols, and one
// snapshot of its control blocks, read from target memory while the target
// is stopped. Each kernel-state view owns one.
#pragma once

#include "addins/rtos/kernel/kernel_target.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CVqbDoc;

namespace qel::rtos {

// The kernel's tables in the order of the snapshot image.
enum class KnTable : int {
    RUNtsk, AHCB_stat, Sys_time,
    TCB_pri, TCB_stat, TCB_wup, TCB_tmr_flg, TCB_opt, D_TCB_ENT, TCB_flg,
    RdyQ, TCB_for, TmrQ, TCB_tmrq_for,
    FCB_flgQ, FCB_flg,
    SCB_semQ, SCB_cnt, D_SCB_CNT,
    MCB_mbxQ, MCB_cnt, D_MCB_BASE, MCB_read, MCB_write, D_MCB_SIZ,
    D_CHCB_CNT, CHCB_stat, CHCB_cnt, D_CHCB_ENT,
    D_AHCB_ID_TABLE, D_AHCB_TIM_U, D_AHCB_TIM_M, D_AHCB_TIM_L, D_AHCB_ENT,
    D_PCB_SIZE, D_PCB_MAP, PCB_map, D_PCB_ADR,
    memunits, memt,
    TCB_sp, D_TCB_CTX,
};
inline constexpr std::size_t kKnTables = 42;

// The kinds of kernel object the counts give.
enum class KnCount : int { Tasks, Priorities, Flags, Semaphores, Mailboxes, Cyclics, Alarms, Pools };

struct KnTableInfo {
    const char* symbol;
    int width;       // bytes per entry
    int capacity;    // entries the image holds
};
const KnTableInfo& tableInfo(KnTable table);

// The largest count an 8-bit count symbol gives.
inline constexpr int kMaxObjects = 255;

class KernelInfo {
public:
    explicit KernelInfo(KernelTarget& target);

    void SetDocument(CVqbDoc* document) { document_ = document; }
    // Reads every symbol; the version is kn_version on success, else 0.
    void ReadConfiguration();
    std::uint32_t GetVersion() const { return version_; }
    // Reads the constant tables; nothing while the version is 0. A failed
    // read shows the core's error and leaves the snapshot invalid.
    void ReadStaticTables();
    // Reads the changing tables and sets or clears the valid flag. A failed
    // read shows the core's error and leaves the snapshot invalid.
    void TakeSnapshot();
    void Invalidate() { valid_ = false; }
    int IsValid() const { return document_ && valid_ ? 1 : 0; }

    // The configuration.
    std::uint32_t count(KnCount kind) const { return counts_[static_cast<std::size_t>(kind)]; }
    std::uint32_t farMessageModel() const { return farMsgModel_; }
    std::uint32_t heapSize() const { return heapSize_; }
    std::uint32_t useSystemTime() const { return useSystemTime_; }
    std::uint32_t useTimer() const { return useTimer_; }
    std::uint32_t timeoutSupport() const { return knTimeout_; }
    std::uint32_t tableAddress(KnTable table) const { return addresses_[index(table)]; }

    // One entry of a table decoded in the target's byte order (single bytes
    // as they stand); 0 outside the table's capacity.
    std::uint32_t value(KnTable table, std::size_t entry) const;
    // The raw bytes of one entry; empty outside the capacity.
    const std::uint8_t* entryBytes(KnTable table, std::size_t entry) const;
    bool bigEndian() const { return bigEndian_; }

    // The remaining time of each task in the timer queue, by task id − 1.
    std::uint32_t remainingTime(std::size_t taskIndex) const;
    void setRemainingTime(std::size_t taskIndex, std::uint32_t time);

    KernelTarget& target() const { return target_; }

    // What the rows found wrong while they were built from this snapshot:
    // kernel data that cannot be right (a link outside the tables, a walk
    // that does not end) or a read of live memory that failed. Cleared by
    // every snapshot.
    void noteCorrupt() { corrupt_ = true; }
    void noteReadFailure() { readFailed_ = true; }
    bool corrupt() const { return corrupt_; }
    bool readFailed() const { return readFailed_; }

private:
    static std::size_t index(KnTable table) { return static_cast<std::size_t>(table); }
    bool readTable(KnTable table, std::uint32_t entries);
    bool readStaticTables();
    void zeroTable(KnTable table, std::uint32_t entries);

    KernelTarget& target_;
    std::array<std::vector<std::uint8_t>, kKnTables> image_;
    std::uint8_t debugMode_ = 0;
    std::array<std::uint32_t, 8> counts_{};
    std::uint32_t farMsgModel_ = 0;
    std::uint32_t heapSize_ = 0;
    std::uint32_t useSystemTime_ = 0;
    std::uint32_t useTimer_ = 0;
    std::uint32_t knTimeout_ = 0;
    std::array<std::uint32_t, kMaxObjects> remaining_{};
    CVqbDoc* document_ = nullptr;
    bool valid_ = false;
    std::uint32_t version_ = 0;
    std::uint32_t sysInitial_ = 0;
    std::uint32_t endInit_ = 0;
    std::uint32_t debugModeAddress_ = 0;
    std::array<std::uint32_t, kKnTables> addresses_{};
    bool bigEndian_ = false;
    bool staticRead_ = false;
    bool corrupt_ = false;
    bool readFailed_ = false;
};

}  // namespace qel::rtos
