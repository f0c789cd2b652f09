// The pause flag and paused program counter of every task, and the three
// operations on one task: Pause, Go and Come (run to an address, then pause).
#pragma once

#include "addins/rtos/taskpause/task_pause_kernel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qel::rtos {

// The stop dialog of a Come wait: pumps the window's messages and tells
// whether the user pressed its stop button.
class ComeStopCheck {
public:
    virtual ~ComeStopCheck() = default;
    virtual int Check_Stop() = 0;
};

class TaskPauseState {
public:
    // Makes the stop dialog of a Come ("Task Pause..."); none when it cannot.
    using StopDialog = std::function<std::unique_ptr<ComeStopCheck>()>;

    static constexpr std::uint32_t kComeAddress = 0x10;
    static constexpr std::uint32_t kComeEnable = 0x09;

    void Init(CVqbDoc* document, TaskPauseKernel* kernel, StopDialog stopDialog = {});
    void ClearAll();
    int IsPaused(int id) const { return valid(id) ? paused_[id - 1] : 0; }
    std::uint32_t GetPC(int id) const { return valid(id) ? pcs_[id - 1] : 0; }

    int Pause(int id);
    int Go(int id);
    int Come(int id, std::uint32_t address);
    void Refresh(int id);
    int Sync();
    int WriteComeAddress(std::uint32_t address);
    int ArmCome(int channel0, int channel1);

private:
    static bool valid(int id) { return id >= 1 && id <= kMaxPauseTasks; }
    void setPaused(int id, int flag) {
        if (valid(id)) paused_[id - 1] = flag;
    }
    void setPC(int id, std::uint32_t pc) {
        if (valid(id)) pcs_[id - 1] = pc;
    }
    int waitForPause(int id);

    CVqbDoc* document_ = nullptr;
    TaskPauseKernel* kernel_ = nullptr;
    StopDialog stopDialog_;
    std::array<int, kMaxPauseTasks> paused_{};
    std::array<std::uint32_t, kMaxPauseTasks> pcs_{};
};

}  // namespace qel::rtos
