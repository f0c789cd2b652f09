// The Task mode's rows, and what the other rows, the status bars, the tip
// and the context dialog ask of a task: its name, status and wait texts.
#pragma once

#include "addins/rtos/kernel/kernel_object_item.h"

namespace qel::rtos {

// The three texts of a task's wait: timeout, flg_ptn, flg_mode.
struct TaskWaitInfo {
    std::string timeout;
    std::string pattern;
    std::string mode;
};

class TaskItem : public KernelObjectItem {
public:
    int GetMaxWidth() const override { return 18; }
    std::vector<std::string> RowTexts(int row) override;

    // Row r is task r + 1.
    std::string GetName(int row) const;
    std::string GetPriority(int row) const;
    std::string GetStatus(int row) const;
    std::string GetWakeupCount(int row) const;
    TaskWaitInfo GetWaitInfo(int row) const;

    // By task number.
    int GetStatusCode(std::uint32_t task) const;
    bool IsSuspended(std::uint32_t task) const;
    bool IsPaused(std::uint32_t task) const;

protected:
    int countRows() const override;

private:
    std::uint8_t statusByte(std::uint32_t task) const;
};

// The status code of a status byte's low six bits.
int taskStatusCode(std::uint8_t status);

}  // namespace qel::rtos
