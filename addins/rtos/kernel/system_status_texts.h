// The texts of the kernel-state window's status bars: the running task, the
// alarm handlers still to run with the system time, the priority count.
#pragma once

#include <string>

class CVqbDoc;

namespace qel::rtos {

class KernelInfo;
class TaskItem;

class SystemStatusTexts {
public:
    void Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks);
    std::string RunningTask() const;
    std::string Alarms() const;
    std::string PriorityCount() const;

private:
    CVqbDoc* document_ = nullptr;
    KernelInfo* info_ = nullptr;
    TaskItem* tasks_ = nullptr;
};

}  // namespace qel::rtos
