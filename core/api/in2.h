// The second target layer's exports that target control provides: the
// monitor kind, run-state helpers, the firmware download and the answers of
// facilities these targets do not have.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <cstdio>

extern "C" {

// The host's copy of an event combination: block 0 (event break) or 6
// (real-time trace).
struct QelCombinationRecord {
    std::int32_t block;
    // 261 when the logic was set last, 262 when the state-transition table was.
    std::int32_t state;
    // Mode character, six event selections ("0"-"5", "6" none), six values.
    std::int32_t logic[13];
    // Mode character, a 16-bit value, then {used, character, count} for three
    // states of four branches each.
    std::int32_t table[38];
};

// One trace cycle as callers hand it in (IN2_Set_rtt_data).
struct QelTraceRecord {
    std::uint32_t address;
    std::uint32_t data;
    std::uint16_t status;
    std::uint8_t extra1;
    std::uint8_t extra2;
    std::uint32_t reserved;
    double time;  // a count of trace clock cycles
};

// The three values and the count of a time measurement channel.
struct QelMeasureRawData {
    double values[3];
    std::uint32_t count;
};

// The debug-monitor record of in2_set_dbg_data.
struct QelDebugDataRecord {
    std::uint32_t addresses[9];
    std::uint16_t first;
    std::uint16_t second;
    std::uint32_t last;
};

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

// --- set-up, clock, watchdog, LAN and emulation memory ---
// The clock (MHz) that turns cycle counts into times; 0 with 16208 for one
// that is not finite and positive.
QEL_EXPORT int IN2_Put_RCLK(double mhz);
QEL_EXPORT double IN2_Get_RCLK();
// A flag of 0 turns the watchdog off (which resets the target).
QEL_EXPORT int IN2_Set_WatchDogTimer(std::int32_t flag, std::uint32_t start);
QEL_EXPORT int IN2_Set_WDTStartAddr(std::uint32_t address);
QEL_EXPORT int IN2_Get_WDTStartAddr(std::uint32_t* address);
QEL_EXPORT int IN2_Get_lan_config(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port,
                                  std::uint32_t* fourth);
QEL_EXPORT int IN2_Put_lan_config(std::uint32_t address, std::uint32_t mask, std::uint32_t port,
                                  std::uint32_t fourth);
QEL_EXPORT int in2_get_emu_mem_size(char* size);
// Seven words: monitor bank, mode character, four areas (value | attribute
// character << 8), and the number of areas a write sends.
QEL_EXPORT int in2_get_emem_data(std::uint32_t* words);
QEL_EXPORT int in2_set_emem_data(const std::uint32_t* words);
QEL_EXPORT int in2_get_mcu_status(std::int32_t* bit0, std::int32_t* bit1, std::int32_t* bit2, std::int32_t* bit3,
                                  std::int32_t* bit4);
QEL_EXPORT int in2_set_dbg_data(const QelDebugDataRecord* record);

// --- checks of user values: 1 valid, else 0 with the error ---
QEL_EXPORT int IN2_check_address(std::uint32_t address);
QEL_EXPORT int IN2_check_pass(std::int32_t count);
QEL_EXPORT int IN2_check_data(std::uint32_t data);
QEL_EXPORT int IN2_check_mask_data(std::uint32_t data);
QEL_EXPORT int IN2_check_bit(std::int32_t bit);
QEL_EXPORT int IN2_check_compare(char c);
QEL_EXPORT int IN2_check_readwrite(char c);

// --- run status, break cause and times ---
QEL_EXPORT int IN2_Get_RunStatus(std::int32_t selector, std::int32_t* value);
QEL_EXPORT int IN2_Get_Break_reason(std::int32_t* first, std::int32_t* second, std::int32_t* third);
QEL_EXPORT std::uint32_t IN2_Get_Func_LastCodeAddr(std::uint32_t address);
// 1, or 0 with zeros and 16208 for a negative, non-finite or too large count.
QEL_EXPORT int IN2_convert_time(double cycles, std::uint32_t* hours, std::uint32_t* minutes, std::uint32_t* seconds,
                                std::uint32_t* milliseconds, std::uint32_t* microseconds,
                                std::uint32_t* nanoseconds);
QEL_EXPORT int IN2_reverse_convert_time(double* cycles, std::uint32_t hours, std::uint32_t minutes,
                                        std::uint32_t seconds, std::uint32_t milliseconds,
                                        std::uint32_t microseconds, std::uint32_t nanoseconds);
QEL_EXPORT int IN2_Measuretime(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d, std::int32_t* e);
QEL_EXPORT int IN2_Measure_cycle(std::uint32_t* record);

// --- time measurement and performance counters (channels "0"-"3") ---
QEL_EXPORT int IN2_MPRawData(char channel, QelMeasureRawData* raw);
// 16 words: hours to microseconds of the first value, the second value and
// the average, then the count.
QEL_EXPORT int IN2_MPdata(char channel, std::uint32_t* result);
// "4" clears every channel.
QEL_EXPORT int IN2_MPClear(char channel);
QEL_EXPORT int IN2_Set_perf_mode(char mode, char subMode);
QEL_EXPORT int IN2_Get_perf_mode(char* mode, char* subMode);
QEL_EXPORT int IN2_Set_perf_event(char channel, char p0, char p1, char p2, char p3);
QEL_EXPORT int IN2_Get_perf_event(char channel, char* p0, char* p1, char* p2, char* p3);
QEL_EXPORT int IN2_Get_perf_account(char channel, std::int32_t* count);
QEL_EXPORT int IN2_Get_perf_data(char channel, std::int32_t first, std::int32_t count, std::int32_t total,
                                 double* values);

// --- events, logic and state-transition tables ---
QEL_EXPORT int IN2_Get_ev(char event, std::int32_t* entry);
QEL_EXPORT int IN2_Get_ev_combi(const QelCombinationRecord* record, std::int32_t* mode, std::int32_t* events,
                                std::int32_t* values);
QEL_EXPORT int IN2_Get_Logic(std::int32_t block, std::int32_t* logic);
QEL_EXPORT int IN2_Set_Logic(std::int32_t block, const std::int32_t* logic);
QEL_EXPORT int IN2_Get_State(std::int32_t block, std::int32_t* table);
QEL_EXPORT int IN2_Set_State(std::int32_t block, const std::int32_t* table);
QEL_EXPORT int IN2_Get_state(const std::int32_t* table, char state, char branch, std::int32_t* used,
                             std::int32_t* character, std::int32_t* count);
QEL_EXPORT QelCombinationRecord* IN2_Get_Combi_HB();
QEL_EXPORT QelCombinationRecord* IN2_Get_Combi_RP();
QEL_EXPORT int IN2_Get_HB_mode(std::int32_t* mode);
QEL_EXPORT std::int32_t IN2_SetEnableHBreak(std::int32_t value);
QEL_EXPORT int IN2_Get_break_mode(std::int32_t kind, std::int32_t* mode);

// --- protection and memory map ---
QEL_EXPORT int IN2_Set_protect(std::uint32_t start, std::uint32_t end, char attribute);
QEL_EXPORT int IN2_Set_protect_base(std::uint32_t address);
// Mode 275 starts at address 0, 276 goes on; status 262 more, 263 last, 264 none.
QEL_EXPORT int IN2_Get_protect(std::uint32_t* end, char* attribute, std::int32_t* status, std::int32_t mode);
QEL_EXPORT int IN2_Get_protect_base(std::uint32_t* base);
QEL_EXPORT int IN2_Put_map(std::int32_t area, char attribute, std::uint32_t* reply);
QEL_EXPORT int IN2_Get_map(std::int32_t area, char* attribute);

// --- trace settings and views ---
QEL_EXPORT int IN2_Set_rp_mode(std::int32_t mode);
QEL_EXPORT int IN2_Get_rp_mode(std::int32_t* mode);
QEL_EXPORT int IN2_Set_Rm(char value);
QEL_EXPORT int IN2_Get_Rm(char* value);
QEL_EXPORT int IN2_Set_rtt_write_condition(char a, char b, char c, std::int32_t d, std::int32_t e);
QEL_EXPORT int IN2_Get_rtt_write_condition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e);
QEL_EXPORT int IN2_Rtt_Clear();
QEL_EXPORT int IN2_Rtt_Stop();
QEL_EXPORT int IN2_Rtt_Restart();
QEL_EXPORT int IN2_Check_rtt_end(std::int32_t* available);
QEL_EXPORT int IN2_Check_rtt_pass(std::int32_t* passed);
QEL_EXPORT int IN2_Check_rtt_candisasm(std::int32_t* disassemblable);
QEL_EXPORT int IN2_Get_rtt_area(std::int32_t* first, std::int32_t* last);
QEL_EXPORT int IN2_Get_rtt_timeinfo(std::int32_t cycle, void* record);
// The time text (at most 32 bytes with its zero) of a cycle count given as
// two 32-bit halves.
QEL_EXPORT int IN2_Get_rtt_time_str(std::uint32_t low, std::uint32_t high, char* text);
QEL_EXPORT int IN2_Get_rtt_title(const char** text);
// One listing entry at or after *cycle: *cycle becomes the entry's cycle,
// *next where the following entry starts (0x7FFFFFFF at the end); one line,
// or two when an instruction is followed by an interrupt.
QEL_EXPORT int IN2_Get_rtt_dasm(std::int32_t* cycle, std::uint32_t* next, const char** line,
                                const char** interruptLine, std::uint32_t* lines);
QEL_EXPORT int IN2_Set_rtt_data(std::int32_t a1, std::int32_t a2, std::int32_t passed, std::int32_t a4,
                                std::int32_t a5, std::int32_t a6, std::int32_t first, std::int32_t last,
                                std::int32_t a9, std::int32_t a10, std::int32_t disassemblable,
                                const QelTraceRecord* records);
// Size 1 byte, 2 word; direction 1 read, 2 write.
QEL_EXPORT int IN2_Rtt_IsDataAccess(std::int32_t cycle, std::uint32_t* address, std::uint32_t* data,
                                    std::int32_t* size, std::int32_t* direction, double* time);
QEL_EXPORT int IN2_GetRttAccessDataSeparate(std::int32_t* cycle, const char** line, const char** second,
                                            const char** time, std::int32_t* direction);
QEL_EXPORT int IN2_GetRttAccessData(std::int32_t* cycle, const char** line);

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
