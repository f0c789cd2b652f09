// The kernel symbols the kn command reads, in the order it looks them up.
// Most are table addresses in target memory; the __NUM_ ones are counts
// whose own value (its low 8 bits) is used.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qel::targetgui {

enum class KernelSymbol : std::size_t {
    RunTask, ReadyQueue, TaskNext, TaskState, TaskPriority, TaskWakeups, FlagPattern, SemaphoreCount,
    FlagQueue, SemaphoreQueue, MailboxQueue, TaskTimerFlag, TaskOption, TimerQueue, CyclicInterval,
    CyclicCount, CyclicState, SystemTime, SystemStack, AlarmRemaining, AlarmIds, AlarmTimeUpper,
    AlarmTimeMiddle, AlarmTimeLower, AlarmEntry, TaskEntry, MailboxCount, MailboxRead, MailboxWrite,
    MailboxSize, MailboxBase, InitialStart, InitialEnd, TaskContext, TaskInitialSp, TaskSavedSp,
    NumTasks, NumPriorities, NumFlags, NumSemaphores, NumMailboxes, NumCyclic, NumAlarms, PoolSize,
    PoolMap, PoolFree, PoolBase, NumPools,
    Count
};

inline constexpr std::array<std::string_view, static_cast<std::size_t>(KernelSymbol::Count)>
    kKernelSymbolNames{
        "__RUNtsk",       "__RdyQ",          "__TCB_for",         "__TCB_stat",      "__TCB_pri",
        "__TCB_wup",      "__FCB_flg",       "__SCB_cnt",         "__FCB_flgQ",      "__SCB_semQ",
        "__MCB_mbxQ",     "__TCB_tmr_flg",   "__TCB_opt",         "__TmrQ",          "__D_CHCB_CNT",
        "__CHCB_cnt",     "__CHCB_stat",     "__Sys_time",        "__Sys_Sp",        "__AHCB_stat",
        "__D_AHCB_ID_TABLE", "__D_AHCB_TIM_U", "__D_AHCB_TIM_M",  "__D_AHCB_TIM_L",  "__D_AHCB_ENT",
        "__D_TCB_ENT",    "__MCB_cnt",       "__MCB_read",        "__MCB_write",     "__D_MCB_SIZ",
        "__D_MCB_BASE",   "__SYS_INITIAL",   "__END_INIT",        "__D_TCB_CTX",     "__D_TCB_SP",
        "__TCB_sp",       "__NUM_TSK",       "__NUM_PRI",         "__NUM_FLG",       "__NUM_SEM",
        "__NUM_MBX",      "__NUM_CYH",       "__NUM_ALH",         "__D_PCB_SIZE",    "__D_PCB_MAP",
        "__PCB_map",      "__D_PCB_ADR",     "__NUM_MPL",
    };

// Read only with the time-out option.
inline constexpr std::string_view kTimeoutOption = "__KN_TIMEOUT";
inline constexpr std::string_view kTaskFlagPattern = "__TCB_flg";
inline constexpr std::string_view kTimeoutQueueNext = "__TCB_tmrq_for";

}  // namespace qel::targetgui
