/*
 * Keeps the debugger's record of which tasks are paused and where, and changes it through the
 * kernel's mailbox. Pause and Go send one request and record the outcome. Come arms an address in
 * target memory, lets the task run and waits for the kernel to pause it. Refresh and Sync rebuild
 * the record from the target's own flags. Init must supply the kernel first, or the operations do
 * nothing.
 */
#include "addins/rtos/taskpause/task_pause_state.h"

#include "addins/rtos/library/rtos_library.h"
#include "host/frame/errors/err_functions.h"
#include "platform/window/target_turn.h"

namespace qel::rtos {

void TaskPauseState::Init(CVqbDoc* document, TaskPauseKernel* kernel, StopDialog stopDialog) {
    document_ = document;
    kernel_ = kernel;
    stopDialog_ = std::move(stopDialog);
}

void TaskPauseState::ClearAll() { paused_.fill(0); }

int TaskPauseState::Pause(int id) {
    if (!kernel_ || kernel_->IsRequestPending()) return 0;
    std::uint32_t error = 0;
    if (!kernel_->IssueServiceCall(kPauseTaskCall, id, error)) {
        // Withdraws the request flag, since one left standing would make the next Pause or Go
        // return at once.
        kernel_->CancelRequest();
        setPaused(id, 0);
        return 0;
    }
    if (error != 0) {
        setPaused(id, 0);
        return 0;
    }
    std::uint32_t pc = 0;
    // The 1 reads the counter from this task's saved context, so the mark is set once a real
    // address is known.
    if (!kernel_->GetPausedPC(id, pc, 1)) return 0;
    setPC(id, pc);
    setPaused(id, 1);
    return 1;
}

int TaskPauseState::Go(int id) {
    if (!kernel_ || kernel_->IsRequestPending()) return 0;
    std::uint32_t error = 0;
    if (!kernel_->IssueServiceCall(kRunTaskCall, id, error)) {
        kernel_->CancelRequest();
        // The task was not released as far as is known, so it stays marked as paused.
        setPaused(id, 1);
        return 0;
    }
    setPaused(id, error == 0 ? 0 : 1);
    return error == 0 ? 1 : 0;
}

int TaskPauseState::WriteComeAddress(std::uint32_t address) {
    if (!rtosLibrary().bound()) return 0;
    // Writes one 3-byte value, so the top byte of the address is dropped.
    return rtosCore().IN1_Put_Mem_Endian(kComeAddress, 1, 3, &address) != 0;
}

int TaskPauseState::ArmCome(int channel0, int channel1) {
    if (!rtosLibrary().bound()) return 0;
    // The second match channel is never armed.
    (void)channel1;
    const std::uint32_t value = channel0 ? 1 : 0;
    return rtosCore().IN1_Put_Mem_Endian(kComeEnable, 1, 1, &value) != 0;
}

int TaskPauseState::waitForPause(int id) {
    auto dialog = stopDialog_ ? stopDialog_() : nullptr;
    for (;;) {
        int paused = 0;
        if (!kernel_->IsTaskPaused(id, paused)) return 0;
        // The pause flag is tested before the stop conditions, so a task that has just paused
        // counts as a success even if the user stops at that moment.
        if (paused) return 1;
        if (dialog && dialog->Check_Stop() == 1) return 0;
        // A STOP given in the wait ends it; the stop goes out as the turn ends.
        if (win::stopRequested()) return 0;
        // A stopped target runs no kernel that could pause the task.
        if (rtosCore().IN2_check_running() == 1) return 0;
        kernel_->waitOneUnit();
    }
}

int TaskPauseState::Come(int id, std::uint32_t address) {
    if (!kernel_ || !rtosLibrary().bound()) return 0;
    // From arming to the paused task's address, one conversation with the
    // kernel, the target's turn held: the waits between (the stop box's too)
    // let timers run, not reads of the target.
    const win::TargetTurn turn;
    if (!turn) {
        ERR_SetErrMsg(std::int32_t{kErrTargetBusy});
        return 0;
    }
    // The address is written before the match is enabled; otherwise the target could stop at the
    // previous address.
    if (!WriteComeAddress(address)) return 0;
    if (!ArmCome(1, 0)) return 0;
    // A paused task cannot reach the address, so it is released first. One that already runs needs
    // no request.
    if (IsPaused(id) == 1 && !Go(id)) return 0;
    if (!waitForPause(id)) return 0;
    ArmCome(0, 0);
    std::uint32_t pc = 0;
    // The 0 takes the kernel's __susPC value, not the saved context that Pause reads.
    if (!kernel_->GetPausedPC(id, pc, 0)) return 0;
    setPC(id, pc);
    setPaused(id, 1);
    return 1;
}

void TaskPauseState::Refresh(int id) {
    if (!kernel_) return;
    // Disarms first, so a match left from an earlier Come cannot pause a task later.
    ArmCome(0, 0);
    int paused = 0;
    if (kernel_->IsTaskPaused(id, paused) && paused) {
        std::uint32_t pc = 0;
        if (kernel_->GetPausedPC(id, pc, 1)) setPC(id, pc);
        setPaused(id, 1);
        return;
    }
    setPaused(id, 0);
}

int TaskPauseState::Sync() {
    if (!kernel_ || !rtosLibrary().bound()) return 0;
    std::uint32_t pc = 0;
    rtosCore().IN1_Get_PC(&pc);
    // Skipping is a success: the flags mean nothing yet, and the record stays as it is.
    if (kernel_->SkipPauseScan(pc)) return 1;
    for (int id = 1; id <= static_cast<int>(kernel_->GetTaskCount()); ++id) {
        int paused = 0;
        // Tasks that are not paused are passed over, not cleared. Old marks go through ClearAll or
        // Refresh.
        if (!kernel_->IsTaskPaused(id, paused) || !paused) continue;
        std::uint32_t taskPc = 0;
        if (!kernel_->GetPausedPC(id, taskPc, 1)) return 0;
        setPC(id, taskPc);
        setPaused(id, 1);
    }
    return 1;
}

}  // namespace qel::rtos
