// Target control: the IN1_ exports. Every function that returns int answers
// 1 for success and 0 for failure with the current error set, unless said.
// Addresses are 24-bit target addresses; values of several bytes are least
// significant byte first.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// --- connection ---
// Firmware base name, link time-out (seconds) and download flag (1 downloads
// firmware that must be replaced); writes the time-out to the settings.
QEL_EXPORT int IN1_SetEnv(const char* firmwareBase, std::int32_t timeOut, std::int32_t downloadFlag);
// Opens the link of a port kind (282 LAN: host or "sim..." name and port
// number as text; 284 serial: port name and speed character) and checks the
// monitor's firmware. 16005 for an unknown port kind.
QEL_EXPORT int IN1_Init(std::int32_t portKind, char* first, char* second);
QEL_EXPORT std::int32_t IN1_Get_ParlexType();
// Brings the connected target into a known state.
QEL_EXPORT int IN1_init_inter();
QEL_EXPORT int IN1_Dis_Connect();
QEL_EXPORT int IN1_Clear_OnExit();
QEL_EXPORT int IN1_COM_Open(std::int32_t portKind, char* first, std::int32_t speed);
QEL_EXPORT int IN1_COM_Close();
// The connection text ("LAN:...", "SERIAL:COMn", "SIM", ...) or null.
QEL_EXPORT int IN1_GetCommType(const char** text);
QEL_EXPORT const char* IN1_Get_FwVersion();
QEL_EXPORT const char* IN1_Get_ProductTitle();
QEL_EXPORT std::int16_t IN1_Parlex_Init();
QEL_EXPORT std::int16_t IN1_Parlex_Lock();
QEL_EXPORT std::int16_t IN1_Parlex_Unlock();
QEL_EXPORT std::int16_t IN1_Parlex_Check_Status();

// --- memory ---
// Readers: through the read cache, or direct (NC); byte or 16-bit access.
// 6601 for a range beyond the address space, a count of 0 or of 64 KB.
QEL_EXPORT int IN1_Get_Mem(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer);
QEL_EXPORT int IN1_Get_MemNC(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer);
QEL_EXPORT int IN1_Get_Mem2(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer);
// An odd count gives 6614.
QEL_EXPORT int IN1_Get_Mem2NC(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer);
// count values of size 1-4 bytes (6605 otherwise) into 32-bit results.
QEL_EXPORT int IN1_Get_Mem_Endian(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                  std::uint32_t* values);
QEL_EXPORT int IN1_Get_Mem_EndianNC(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                    std::uint32_t* values);
QEL_EXPORT int IN1_Get_Mem_Endian2(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                   std::uint32_t* values);
QEL_EXPORT int IN1_Get_Mem_Endian2NC(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                     std::uint32_t* values);
QEL_EXPORT int IN1_Get_Mem_Endian4(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                   std::uint32_t* values);
QEL_EXPORT int IN1_Get_Mem_Endian4NC(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                     std::uint32_t* values);
// Writers raise event 1009; the read cache is emptied even when a write fails
// part-way.
QEL_EXPORT int IN1_Put_Mem(std::uint32_t address, std::uint32_t count, const std::uint8_t* data);
// An odd count writes its last byte with byte access.
QEL_EXPORT int IN1_Put_Mem2(std::uint32_t address, std::uint32_t count, const std::uint8_t* data);
QEL_EXPORT int IN1_Put_Mem_Endian(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                  const std::uint32_t* values);
QEL_EXPORT int IN1_Put_Mem_Endian2(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                   const std::uint32_t* values);
QEL_EXPORT int IN1_Put_Mem_Endian4(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                   const std::uint32_t* values);
QEL_EXPORT int IN1_Put_Label(std::uint32_t address);
// Fills [start, end] with a pattern of 1, 2 or 4 bytes.
QEL_EXPORT int IN1_Fill(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size);
// Copies [start, end] to destination; the target must be stopped (6609).
QEL_EXPORT int IN1_Move(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
QEL_EXPORT int IN1_Move2(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
QEL_EXPORT int IN1_Move4(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
// Whether [start, end] is mapped: 1 with *mapped set, or 0 with the current
// error (6601 beyond the address space, 6610 start above end).
QEL_EXPORT int IN1_Check_Map(std::uint32_t start, std::uint32_t end, std::uint32_t* mapped,
                             std::uint32_t* attribute);
// Mode 258: the whole space; any other mode 6600.
QEL_EXPORT int IN1_Get_Map(std::uint32_t* start, std::uint32_t* end, std::uint32_t* attribute, std::int32_t mode);
QEL_EXPORT int IN1_Clear_Mem_Cache();

// --- registers, MCU constants and service information ---
QEL_EXPORT int IN1_Get_reg(std::int32_t number, const char** name, std::uint32_t* value, std::int32_t* digits);
// 36 values in register-number order.
QEL_EXPORT int IN1_Get_all_reg(std::uint32_t* values);
QEL_EXPORT int IN1_Get_PC(std::uint32_t* pc);
QEL_EXPORT int IN1_Put_PC(std::uint32_t address);
// Raises 1007 (1008 for the program counter); a running target gives 6609.
QEL_EXPORT int IN1_Put_reg(std::int32_t number, std::int32_t value);
QEL_EXPORT int IN1_Str_to_reg_no(const char* name, std::int32_t* number);
QEL_EXPORT std::int32_t IN1_Get_regtbl_num();
QEL_EXPORT const char* IN1_Get_regtbl_name(std::int32_t row);
QEL_EXPORT const char* IN1_Get_regtbl_menu(std::int32_t row);
QEL_EXPORT std::int32_t IN1_Get_regtbl_no(std::int32_t row);
QEL_EXPORT std::int32_t IN1_Get_mcu_info(std::int32_t number);
// The capability answer of the connected target for a service number.
QEL_EXPORT std::int32_t IN1_Get_service_info(std::int32_t number);
// 72-word MCU description records.
QEL_EXPORT int IN1_Set_mcu_data(const std::int32_t* record);
QEL_EXPORT int IN1_Put_mcu(const std::int32_t* record);
QEL_EXPORT int IN1_Get_mcu(std::int32_t* record);
// Call-stack walk: mode 258 starts at the program counter, others go up.
QEL_EXPORT int IN1_WhereAddr(std::uint32_t* address, std::uint32_t* frameBase, std::int32_t mode);
// File-name filter of kind 293, 294 or 295 into a buffer of at least 132
// characters; the length copied with the terminator.
QEL_EXPORT std::int32_t IN1_Get_Suffix(char* buffer, std::int32_t kind);
QEL_EXPORT int IN1_Set_Suffix(const char* text, std::int32_t kind);
QEL_EXPORT int IN1_Get_MX(std::int32_t* first, std::int32_t* second);
QEL_EXPORT const char* IN1_Get_VQVersion();
QEL_EXPORT const char* IN1_Get_Copyrightyear();
QEL_EXPORT const char* IN1_Get_YBVersion();
QEL_EXPORT const char* IN1_Get_YBCopyrightyear();

// --- run control ---
QEL_EXPORT int IN1_Go_exe(std::uint32_t start);
QEL_EXPORT int IN1_Gb_exe(std::uint32_t start);
QEL_EXPORT int IN1_Come_exe(std::uint32_t start, std::uint32_t stopAt);
QEL_EXPORT int IN1_Go_program_break(std::uint32_t start, std::uint32_t stopAt);
QEL_EXPORT int IN1_Stop_exe();
QEL_EXPORT int IN1_Step_exe(std::uint32_t* pc, std::int32_t count);
QEL_EXPORT int IN1_Over_exe(std::uint32_t* pc, std::int32_t count);
QEL_EXPORT int IN1_Return_exe(std::uint32_t* pc);
QEL_EXPORT int IN1_SrcStep_exe(std::uint32_t* pc, std::int32_t count, std::int32_t unused, std::int32_t* zero);
// The file reached is given back as its name, valid until the next line look-up
// (the design's 32-bit file value cannot hold a pointer on this platform).
QEL_EXPORT int IN1_SrcOver_exe(std::uint32_t* pc, std::int32_t count, std::uint16_t* line, const char** file);
QEL_EXPORT int IN1_SrcReturn_exe(std::uint32_t* pc, std::uint16_t* line, const char** file);
// The host's run poll: 260 running, 261 stopped.
QEL_EXPORT int IN1_Check_run(std::int32_t* state);
QEL_EXPORT std::int32_t IN1_IsStep();
QEL_EXPORT int IN1_Reset();
QEL_EXPORT int IN1_Check_running();
QEL_EXPORT std::int32_t IN1_Is_FreeRunMode();
QEL_EXPORT void IN1_Get_Break_reason(std::int32_t* reason);
QEL_EXPORT int IN1_Get_Measure(std::int32_t* value);
QEL_EXPORT int IN1_Check_MCU_status(std::int32_t* error);

// --- software breakpoints ---
QEL_EXPORT int IN1_Set_BP(std::uint32_t address);
QEL_EXPORT int IN1_Reset_BP(std::uint32_t address);
QEL_EXPORT int IN1_All_Reset_BP();
QEL_EXPORT int IN1_Disable_BP(std::uint32_t address);
QEL_EXPORT int IN1_All_Disable_BP();
QEL_EXPORT int IN1_All_Enable_BP();
// 256 enabled breakpoint, 257 disabled or none.
QEL_EXPORT int IN1_Search_BP(std::uint32_t address, std::int32_t* state);
QEL_EXPORT int IN1_Get_BP(std::uint32_t* address, std::int32_t* state, std::int32_t mode);
QEL_EXPORT int IN1_IsBP(std::uint32_t address);
// Address-interrupt breaks: this target has none, so never one at any address.
QEL_EXPORT int IN1_IsADIBP(std::uint32_t address);
// " " while loading, "B" for an enabled breakpoint, "-" otherwise.
QEL_EXPORT const char* IN1_GetStrBP(std::uint32_t address);
QEL_EXPORT int IN1_Reset_BP_Tbl(std::uint32_t first, std::uint32_t last);
QEL_EXPORT int IN1_Set_BP_Pass(std::uint32_t address, std::uint32_t count);
QEL_EXPORT int IN1_Get_BP_Pass(std::uint32_t address, std::uint32_t* count);
QEL_EXPORT std::int32_t IN1_Set_BP_MaxCount(std::int32_t limit);
// A combination break at the address; without combination breaks (service
// 1009) nothing is sent and the answer is 1.
QEL_EXPORT int IN1_Set_YB(std::uint32_t address);
// Address-interrupt breaks (service 1033); kind 300 means one is set at the
// address. Without the service nothing is sent and the answer is 1.
QEL_EXPORT int IN1_Set_ADIB(std::uint32_t address);
QEL_EXPORT int IN1_Reset_ADIB(std::uint32_t address);
QEL_EXPORT int IN1_Search_ADIB(std::uint32_t address, std::uint32_t* kind);
QEL_EXPORT int IN1_All_Disable_ADIBP();
// Sets hardware break event `event` at the address. While a high-function
// target runs without service 1017 nothing is done and the answer is 1;
// otherwise the target's answer, which is error 16252 and 0 on every target
// this core drives (none has hardware breaks).
QEL_EXPORT int IN1_Set_Hbreak(std::uint32_t event, std::uint32_t address);
// Non-zero when a hardware break is set at the address.
QEL_EXPORT int IN1_Check_Hbreak(std::uint32_t address);

// --- RAM monitor area ---
QEL_EXPORT int IN1_Get_rram_size(std::uint32_t* size);
QEL_EXPORT int IN1_Set_rram_area(std::uint32_t address);
QEL_EXPORT int IN1_Get_rram_area(std::uint32_t* base);
QEL_EXPORT int IN1_Clear_rram();
QEL_EXPORT int IN1_Get_rram(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* attributes);
QEL_EXPORT int IN1_Get_rram2(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                             std::uint8_t* attributes);
QEL_EXPORT int IN1_Get_rram4(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer,
                             std::uint8_t* attributes);

// --- coverage and fixed answers ---
QEL_EXPORT int IN1_Get_cv_data(std::uint32_t start, std::uint32_t end, std::uint32_t* roundedStart,
                               std::uint32_t* roundedEnd, std::uint8_t* bits);
QEL_EXPORT int IN1_Set_cv_base();
QEL_EXPORT int IN1_Set_cv_mode_append();
QEL_EXPORT int IN1_Search_cv_data();
QEL_EXPORT int IN1_Clear_cv_data();
QEL_EXPORT int IN1_Get_cv_base(std::uint32_t* base);
// 1 when software breaks can be set at the address.
QEL_EXPORT int IN1_Check_PB_Mem_Area(std::uint32_t address);
QEL_EXPORT int IN1_Clear_rtt_cache();
}
