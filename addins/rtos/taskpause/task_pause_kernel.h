// The debugger's side of the kernel's task-pause interface: the kernel's
// symbols and per-task tables, its one-slot service-request mailbox, the
// break-task byte and target reads that work while the target runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CVqbDoc;

namespace qel::rtos {

inline constexpr int kMaxPauseTasks = 255;
inline constexpr std::uint32_t kPauseTaskCall = 0x6C;  // vbrk_tsk
inline constexpr std::uint32_t kRunTaskCall = 0x6E;    // vrun_tsk
inline constexpr std::uint32_t kErrRequestPending = 20812;
inline constexpr std::uint32_t kErrRequestUnanswered = 20814;
// Begun by a handler below other target work: refused as on a running target.
inline constexpr std::uint32_t kErrTargetBusy = 16213;

class TaskPauseKernel {
public:
    // Waits between polls of the mailbox; the window pumps its messages in
    // it. Given the milliseconds of one try (1 to 1000).
    using Wait = std::function<void(std::uint32_t milliseconds)>;

    TaskPauseKernel();

    void SetDocument(CVqbDoc* document) { document_ = document; }
    CVqbDoc* document() const { return document_; }
    void setWait(Wait wait) { wait_ = std::move(wait); }

    int CheckSupport();
    int ReadTaskTables();
    int IsReady() const { return document_ != nullptr && tablesRead_ != 0; }
    std::uint32_t GetKernelVersion() const { return version_; }
    std::uint32_t GetTaskCount() const { return taskCount_; }
    std::uint32_t GetUnitTime() const { return at(kUnitTime); }
    int GetTaskEntry(int id, std::uint32_t& address) const;
    int GetRunningTask(int& id);
    int GetTaskState(int id, int& state);
    int IsTaskPaused(int id, int& paused);
    int GetPausedPC(int id, std::uint32_t& pc, int fromContext);
    int SkipPauseScan(std::uint32_t pc);
    int IssueServiceCall(std::uint32_t function, int id, std::uint32_t& error);
    int IsRequestPending();
    int CancelRequest();
    int WriteBreakTask(int id);
    void SetRamMonitorArea(std::uint32_t start, std::uint32_t size) {
        ramStart_ = start;
        ramSize_ = size;
    }
    int ReadBytes(std::uint32_t address, std::uint32_t length, std::uint8_t* buffer);
    int ReadValues(std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values);
    static int BytesToValues(const std::uint8_t* bytes, int count, int size, std::uint32_t* values);
    static int FindLabelByValue(std::uint32_t value, std::string& name);

    // The milliseconds one mailbox try waits for a kernel time unit: the
    // value comes from target memory, so 0 polls every millisecond and
    // nothing waits more than a second a try.
    static std::uint32_t pollInterval(std::uint32_t unitTime);
    void waitOneUnit();

private:
    enum Symbol {
        kTcbEnt, kTcbStat, kFarMsgModel, kUnitTime, kDbgMode, kSysIss, kBrkTsk, kSysInitial, kEndInit,
        kTcbSp, kTcbCtx, kRunTsk, kSusPc, kSymbolCount
    };
    std::uint32_t at(Symbol s) const { return symbols_[s]; }
    int readStatus(int id, std::uint8_t& status);
    int readDebugMode(std::uint8_t& mode);
    int writeDebugMode(std::uint8_t mode);

    std::array<std::uint32_t, kMaxPauseTasks> entries_{};
    std::array<std::array<std::uint8_t, 2>, kMaxPauseTasks> contexts_{};
    std::uint32_t taskCount_ = 0;
    std::array<std::uint32_t, kSymbolCount> symbols_{};
    CVqbDoc* document_ = nullptr;
    int tablesRead_ = 0;
    std::uint32_t version_ = 0;
    std::uint32_t ramStart_ = 0;
    std::uint32_t ramSize_ = 0;
    Wait wait_;
};

}  // namespace qel::rtos
