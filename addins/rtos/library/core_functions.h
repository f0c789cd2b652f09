// The core library's entry points this library calls, bound by name from
// the host's handle of the core when the library is attached. Every other
// part of the library reaches the core through rtosCore().
#pragma once

#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "platform/portable_types.h"

#include <cstdint>

namespace qel::rtos {

// Pointer types follow the core's own declarations; the trace-event calls
// the core declares without parameters take the ones their callers pass.
struct RtosCoreFunctions {
    decltype(&::IN1_Put_Mem_Endian) IN1_Put_Mem_Endian = nullptr;
    decltype(&::IN1_Get_Mem_Endian) IN1_Get_Mem_Endian = nullptr;
    decltype(&::LOAD_SymToVal) LOAD_SymToVal = nullptr;
    decltype(&::LOAD_GetNowObj) LOAD_GetNowObj = nullptr;
    decltype(&::LOAD_SetObjScope) LOAD_SetObjScope = nullptr;
    decltype(&::IN1_Get_PC) IN1_Get_PC = nullptr;
    decltype(&::IN1_Get_Mem) IN1_Get_Mem = nullptr;
    decltype(&::IN1_Get_mcu_info) IN1_Get_mcu_info = nullptr;
    decltype(&::LOAD_GlobalSymToVal) LOAD_GlobalSymToVal = nullptr;
    decltype(&::EXP_Eval) EXP_Eval = nullptr;
    decltype(&::ENV_Read_Font) ENV_Read_Font = nullptr;
    decltype(&::ENV_Read_PrivateFont2) ENV_Read_PrivateFont2 = nullptr;
    decltype(&::ENV_Write_PrivateFont2) ENV_Write_PrivateFont2 = nullptr;
    decltype(&::ENV_Get_LANG) ENV_Get_LANG = nullptr;
    decltype(&::IN2_Get_rtt_time_str) IN2_Get_rtt_time_str = nullptr;
    decltype(&::IN2_Get_rtt_area) IN2_Get_rtt_area = nullptr;
    decltype(&::IN2_Get_rtt_data) IN2_Get_rtt_data = nullptr;
    decltype(&::IN2_Get_rp_mode) IN2_Get_rp_mode = nullptr;
    decltype(&::IN2_Set_rp_mode) IN2_Set_rp_mode = nullptr;
    decltype(&::IN2_Rtt_Clear) IN2_Rtt_Clear = nullptr;
    decltype(&::IN2_Rtt_Stop) IN2_Rtt_Stop = nullptr;
    decltype(&::IN2_Rtt_Restart) IN2_Rtt_Restart = nullptr;
    decltype(&::IN2_convert_time) IN2_convert_time = nullptr;
    decltype(&::IN2_reverse_convert_time) IN2_reverse_convert_time = nullptr;
    decltype(&::IN2_Get_Rm) IN2_Get_Rm = nullptr;
    decltype(&::IN2_Set_Rm) IN2_Set_Rm = nullptr;
    decltype(&::IN2_Get_rtt_write_condition) IN2_Get_rtt_write_condition = nullptr;
    decltype(&::IN2_Set_rtt_write_condition) IN2_Set_rtt_write_condition = nullptr;
    int (*IN2_Set_ev_fetch)() = nullptr;
    // (event table, event character, first address, last address, eight settings)
    int (*IN2_Set_ev_data)(std::int32_t* table, std::uint32_t event, std::uint32_t first, std::uint32_t last,
                           std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t, std::uint32_t, std::uint32_t) = nullptr;
    int (*IN2_Set_ev_code)() = nullptr;
    int (*IN2_Set_ev_intr)() = nullptr;
    int (*IN2_Set_ev_trg)() = nullptr;
    decltype(&::IN2_Get_ev_intr) IN2_Get_ev_intr = nullptr;
    decltype(&::IN2_Set_Logic) IN2_Set_Logic = nullptr;
    decltype(&::IN2_Set_State) IN2_Set_State = nullptr;
    // (event table, event character, ten results)
    int (*IN2_Get_ev_data)(std::int32_t* table, std::uint32_t event, std::uint32_t*, std::uint32_t*,
                           std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                           std::uint32_t*, std::uint32_t*, std::uint32_t*) = nullptr;
    decltype(&::IN3_Get_Event_RP) IN3_Get_Event_RP = nullptr;
    decltype(&::IN2_Get_Combi_RP) IN2_Get_Combi_RP = nullptr;
    decltype(&::LOAD_ChkSrcInfo) LOAD_ChkSrcInfo = nullptr;
    decltype(&::LOAD_LineToAddr) LOAD_LineToAddr = nullptr;
    decltype(&::ERR_GetErrID) ERR_GetErrID = nullptr;
    decltype(&::ENV_Read_Editor) ENV_Read_Editor = nullptr;
    decltype(&::IN1_Put_Mem) IN1_Put_Mem = nullptr;
    decltype(&::IN1_Get_rram) IN1_Get_rram = nullptr;
    decltype(&::IN1_Get_MemNC) IN1_Get_MemNC = nullptr;
    decltype(&::IN1_Get_Mem_EndianNC) IN1_Get_Mem_EndianNC = nullptr;
    decltype(&::IN1_Get_rram_size) IN1_Get_rram_size = nullptr;
    decltype(&::IN1_Get_rram_area) IN1_Get_rram_area = nullptr;
    decltype(&::IN2_check_running) IN2_check_running = nullptr;
    decltype(&::EXP_Eassign) EXP_Eassign = nullptr;
    decltype(&::IN2_Set_ev) IN2_Set_ev = nullptr;
    decltype(&::IN2_Change_break_mode) IN2_Change_break_mode = nullptr;
    decltype(&::IN2_Get_break_mode) IN2_Get_break_mode = nullptr;
    decltype(&::IN2_Set_ev_combi) IN2_Set_ev_combi = nullptr;
    decltype(&::IN2_Get_target_type) IN2_Get_target_type = nullptr;
};

// The number of names bound, in the order of bindRtosCore.
inline constexpr int kBoundCoreNames = 56;

// Binds every name in order from the module; the first missing one is
// reported by ProcBinder (message "Can not get the address of the function
// NAME.") and thrown as module::MissingEntryPoint, leaving the rest unbound.
void bindRtosCore(RtosCoreFunctions& core, ModuleHandle module);

// The names in binding order (for tests and the report of a missing one).
const char* const* rtosCoreNames();

// The bound functions of this library. Only valid after a successful attach
// (rtosLibrary().bound()).
const RtosCoreFunctions& rtosCore();

// The trace recorder's stop, and its restart with the recorded trace
// cleared; each does nothing unless the core has every function it calls.
void stopTraceRecording(const RtosCoreFunctions* core);
void restartTraceRecording(const RtosCoreFunctions* core);

}  // namespace qel::rtos
