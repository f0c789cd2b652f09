// The second target layer's exports that target control provides: the
// monitor kind, run-state helpers, the firmware download and the answers of
// facilities these targets do not have.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <cstdio>

extern "C" {
// Sets the second target layer up after connecting; 1 or 0.
QEL_EXPORT int IN2_Init();
// The monitor kind character of the configuration ("1", "A", "F", ...).
QEL_EXPORT char IN2_CheckEmulatorType();
// 1 for a high-function (emulator) target, 0 for a monitor target.
QEL_EXPORT std::int32_t IN2_Get_target_type();
QEL_EXPORT int IN2_check_running();
QEL_EXPORT std::int32_t IN2_Set_FreeRunMode(std::int32_t flag);
// Words 4 and 5 of the last MCU description sent; returns the end.
QEL_EXPORT std::uint32_t IN2_Get_ROM_Arear(std::uint32_t* start, std::uint32_t* end);

// Progress callback of the firmware downloads (the monitor dialog's redraw).
typedef void (*QelDownloadProgress)(std::FILE* file);
// Sends an open S-record firmware file record by record; 1 when the whole
// file was sent and accepted.
QEL_EXPORT int IN2_Download_monitorfile(std::FILE* file, const char* path, QelDownloadProgress progress);
// The packed method of kind "A" monitors.
QEL_EXPORT int in2_download_monitor_burst(std::FILE* file, const char* path, QelDownloadProgress progress);

// --- coverage ---
QEL_EXPORT int IN2_Get_cv_base(std::uint32_t* base);
QEL_EXPORT void IN2_Clear_Cv_Cache();

// --- fixed answers: 1, nothing done ---
QEL_EXPORT int IN2_Set_YB();
QEL_EXPORT int IN2_Set_MonitorArea();
QEL_EXPORT int IN2_Clear_rtt_cache();
QEL_EXPORT int IN2_Check_PB_Mem_Area();
QEL_EXPORT int IN2_Change_break_mode();
QEL_EXPORT int IN2_Get_clock(std::int32_t* clock);
QEL_EXPORT int IN2_ChangeClock(std::int32_t selection);
QEL_EXPORT int IN2_GetClock(std::int32_t selection);
QEL_EXPORT int IN2_Put_clock(std::int32_t selection);
QEL_EXPORT int IN2_Go_WD();
QEL_EXPORT int IN2_Check_MCU_status(std::int32_t* status);

// --- not supported on these targets: error 16252, 0 ---
QEL_EXPORT int IN2_Get_cv_data();
QEL_EXPORT int IN2_Set_bit_HB();
QEL_EXPORT int IN2_Set_cv_mode();
QEL_EXPORT int IN2_Get_cv_mode();
QEL_EXPORT int IN2_Search_cv_data();
QEL_EXPORT int IN2_Set_Epid();
QEL_EXPORT int IN2_Set_cv_data();
QEL_EXPORT int IN2_Get_cv_data_raw();
QEL_EXPORT int IN2_Set_cv_data_raw();
QEL_EXPORT int IN2_Get_cv_average();
QEL_EXPORT int IN2_Clear_cv_data();
QEL_EXPORT int IN2_Set_cv_base();
QEL_EXPORT int IN2_Set_ev();
QEL_EXPORT int IN2_Get_ev_code();
QEL_EXPORT int IN2_Get_ev_data();
QEL_EXPORT int IN2_Get_ev_fetch();
QEL_EXPORT int IN2_Get_ev_intr();
QEL_EXPORT int IN2_Get_ev_trg();
QEL_EXPORT int IN2_Set_ev_code();
QEL_EXPORT int IN2_Set_ev_data();
QEL_EXPORT int IN2_Set_ev_fetch();
QEL_EXPORT int IN2_Set_ev_intr();
QEL_EXPORT int IN2_Set_ev_trg();
QEL_EXPORT int IN2_Get_ev_type();
QEL_EXPORT int IN2_Check_Hbreak();
QEL_EXPORT int IN2_Set_Hbreak();
QEL_EXPORT int IN2_Get_Epid();
QEL_EXPORT int IN2_Get_HB();
QEL_EXPORT int IN2_Get_PID();
QEL_EXPORT int IN2_Get_bit_HB();
QEL_EXPORT int IN2_Get_ev_timeout();
QEL_EXPORT int IN2_Set_HB();
QEL_EXPORT int IN2_Set_PID();
QEL_EXPORT int IN2_Set_ev_timeout();
QEL_EXPORT int IN2_Set_state();
QEL_EXPORT int IN2_Set_ev_combi();

// --- no trace data: error 16222, 0 ---
QEL_EXPORT int IN2_Check_rtt_isfetch();
QEL_EXPORT int IN2_Get_rtt_bus();
QEL_EXPORT int IN2_Get_rtt_data();
QEL_EXPORT int IN2_Get_rtt_dasm_separate();
QEL_EXPORT int IN2_Get_rtt_data_separate();
}
