/*
 * Supplies the view's fixed layout as two linked tables: one flat list of column headers and
 * widths, and one entry per mode that selects its slice of that list by first column and column
 * count.
 */
#include "addins/rtos/kernel/kernel_view_layout.h"

namespace qel::rtos {

// The order is part of the layout: inserting a column shifts the firstColumn of each later mode.
// Width 0 marks a mode's last column, which OnSize stretches to the client edge.
const std::array<ModeColumn, kViewColumns> kModeColumns{{
    {"ID", 5}, {"StaAddr", 9}, {"(name)", 12}, {"Pri", 5}, {"Status", 18}, {"wup_count", 12}, {"timeout", 10},
    {"flg_ptn", 10}, {"flg_mode", 0},
    {"Pri", 5}, {"RdyQ", 0},
    {"Value", 7}, {"ID(name)", 0},
    {"ID", 5}, {"flg_ptn", 9}, {"flagQ", 0},
    {"ID", 5}, {"Def_cnt", 9}, {"Count", 7}, {"semQ", 0},
    {"ID", 5}, {"Msg_cnt", 9}, {"MAXmsg", 8}, {"WaitQueue(Message)", 0},
    {"ID", 5}, {"StaAddr", 9}, {"(name)", 12}, {"interval", 10}, {"count", 7}, {"Status", 0},
    {"ID", 5}, {"StaAddr", 9}, {"(name)", 12}, {"AlarmTime", 0},
    {"ID", 8}, {"BaseAddr", 10}, {"Blk_size", 10}, {"Total Blk_cnt", 15}, {"Free Blk_cnt(map)", 0},
}};

// Indexed by KernelViewMode, so the entries must keep the enum's order. The queue column counts
// within the mode: for semaphores 16 + 3 is element 19, semQ.
const std::array<ModeInfo, kViewModes> kModes{{
    {"&Task", "Display Task status\nTask", 0, 9, -1, -1, "ViewAreaSize_TSK", true, kRunBar},
    {"&Ready Queue", "Display Ready Queue status\nReady Queue", 9, 2, 1, 0, "ViewAreaSize_RQ", true, kPriorityBar},
    {"T&imeout Queue", "Display Timeout Queue status\nTimeout Queue", 11, 2, -1, -1, "ViewAreaSize_TIM", false, 0},
    {"&Event Flag", "Display Event Flag status\nEvent Flag", 13, 3, 2, 1, "ViewAreaSize_FLG", false, 0},
    {"&Semaphore", "Display Semaphore status\nSemaphore", 16, 4, 3, 2, "ViewAreaSize_SEM", false, 0},
    {"&Mailbox", "Display MailBox status\nMailBox", 20, 4, 3, 3, "ViewAreaSize_MBX", false, 0},
    {"&Cyclic Handler", "Display Cyclic Handler status\nCyclic Handler", 24, 6, -1, -1, "ViewAreaSize_CYH", false,
     0},
    {"&Alarm Handler", "Display Alarm Handler status\nAlarm Handler", 30, 4, -1, -1, "ViewAreaSize_ALH", true,
     kAlarmBar},
    {"Memory &Pool", "Display Memory Pool status\nMemory Pool", 34, 5, -1, -1, "ViewAreaSize_MPL", false, 0},
}};

}  // namespace qel::rtos
