/*
 * Formats the status texts on demand from the kernel's tables, reached through the pointers that
 * Init stores. Init must come first, because the text methods use those pointers unchecked.
 */
#include "addins/rtos/kernel/system_status_texts.h"

#include "addins/rtos/kernel/task_item.h"
#include "addins/rtos/library/target_values.h"

namespace qel::rtos {

void SystemStatusTexts::Init(CVqbDoc* document, KernelInfo* info, TaskItem* tasks) {
    document_ = document;
    info_ = info;
    tasks_ = tasks;
}

std::string SystemStatusTexts::RunningTask() const {
    const std::uint32_t running = info_->value(KnTable::RUNtsk, 0);
    if (running == 0) return "nothing...";
    // RUNtsk counts tasks from 1 while GetName takes a row from 0, so running task 3 asks for row
    // 2.
    return format("[%u] ", running) + tasks_->GetName(static_cast<int>(running) - 1);
}

std::string SystemStatusTexts::Alarms() const {
    if (info_->count(KnCount::Alarms) == 0) return "0 ( This System does not use Alarm Handler. )";
    const std::uint8_t* time = info_->entryBytes(KnTable::Sys_time, 0);
    std::uint32_t words[3] = {};
    // The six bytes are cut into three two-byte words in the target's byte order, and the format
    // below prints them in that sequence.
    bytesToValues({time, 6}, 3, 2, info_->bigEndian(), words);
    return format("%u ( Now System Clock Count = %04XH:%04XH:%04XH )", info_->value(KnTable::AHCB_stat, 0),
                  words[0], words[1], words[2]);
}

std::string SystemStatusTexts::PriorityCount() const { return format("%u", info_->count(KnCount::Priorities)); }

}  // namespace qel::rtos
