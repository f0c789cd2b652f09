/*
 * Fills the table of core functions by name and gives the rest of the library access to it, along
 * with two small helpers for the trace recorder. bindRtosCore pairs kNames with the table's
 * members purely by position, and has to succeed before rtosCore() is of use. The helpers take the
 * table as a pointer and test it, so they can also be called with none or with one only partly
 * bound.
 */
#include "addins/rtos/library/core_functions.h"

#include "addins/rtos/library/rtos_library.h"
#include "platform/module/proc_binder.h"

namespace qel::rtos {

namespace {

// The order must match the bind calls below one for one. Too many names fail to compile, but too
// few leave null entries at the end. A new function needs a member in RtosCoreFunctions, a name
// here, a bind call at the same place and a higher kBoundCoreNames.
constexpr const char* kNames[kBoundCoreNames] = {
    "IN1_Put_Mem_Endian", "IN1_Get_Mem_Endian", "LOAD_SymToVal", "LOAD_GetNowObj", "LOAD_SetObjScope",
    "IN1_Get_PC", "IN1_Get_Mem", "IN1_Get_mcu_info", "LOAD_GlobalSymToVal", "EXP_Eval", "ENV_Read_Font",
    "ENV_Read_PrivateFont2", "ENV_Write_PrivateFont2", "ENV_Get_LANG", "IN2_Get_rtt_time_str",
    "IN2_Get_rtt_area", "IN2_Get_rtt_data", "IN2_Get_rp_mode", "IN2_Set_rp_mode", "IN2_Rtt_Clear",
    "IN2_Rtt_Stop", "IN2_Rtt_Restart", "IN2_convert_time", "IN2_reverse_convert_time", "IN2_Get_Rm",
    "IN2_Set_Rm", "IN2_Get_rtt_write_condition", "IN2_Set_rtt_write_condition", "IN2_Set_ev_fetch",
    "IN2_Set_ev_data", "IN2_Set_ev_code", "IN2_Set_ev_intr", "IN2_Set_ev_trg", "IN2_Get_ev_intr",
    "IN2_Set_Logic", "IN2_Set_State", "IN2_Get_ev_data", "IN3_Get_Event_RP", "IN2_Get_Combi_RP",
    "LOAD_ChkSrcInfo", "LOAD_LineToAddr", "ERR_GetErrID", "ENV_Read_Editor", "IN1_Put_Mem", "IN1_Get_rram",
    "IN1_Get_MemNC", "IN1_Get_Mem_EndianNC", "IN1_Get_rram_size", "IN1_Get_rram_area", "IN2_check_running",
    "EXP_Eassign", "IN2_Set_ev", "IN2_Change_break_mode", "IN2_Get_break_mode", "IN2_Set_ev_combi",
    "IN2_Get_target_type",
};

}  // namespace

const char* const* rtosCoreNames() { return kNames; }

void bindRtosCore(RtosCoreFunctions& c, ModuleHandle m) {
    using module::ProcBinder;
    // Advanced by each bind call, so moving or dropping one call shifts the name of every later
    // one. The name is not checked against the member: a swapped pair would bind without complaint
    // and then be called with the wrong signature.
    int i = 0;
    // One look-up per name, in the table's order; ProcBinder throws at the
    // first missing one.
    auto bind = [&](auto& variable) { ProcBinder(variable, m, kNames[i++]); };
    bind(c.IN1_Put_Mem_Endian);
    bind(c.IN1_Get_Mem_Endian);
    bind(c.LOAD_SymToVal);
    bind(c.LOAD_GetNowObj);
    bind(c.LOAD_SetObjScope);
    bind(c.IN1_Get_PC);
    bind(c.IN1_Get_Mem);
    bind(c.IN1_Get_mcu_info);
    bind(c.LOAD_GlobalSymToVal);
    bind(c.EXP_Eval);
    bind(c.ENV_Read_Font);
    bind(c.ENV_Read_PrivateFont2);
    bind(c.ENV_Write_PrivateFont2);
    bind(c.ENV_Get_LANG);
    bind(c.IN2_Get_rtt_time_str);
    bind(c.IN2_Get_rtt_area);
    bind(c.IN2_Get_rtt_data);
    bind(c.IN2_Get_rp_mode);
    bind(c.IN2_Set_rp_mode);
    bind(c.IN2_Rtt_Clear);
    bind(c.IN2_Rtt_Stop);
    bind(c.IN2_Rtt_Restart);
    bind(c.IN2_convert_time);
    bind(c.IN2_reverse_convert_time);
    bind(c.IN2_Get_Rm);
    bind(c.IN2_Set_Rm);
    bind(c.IN2_Get_rtt_write_condition);
    bind(c.IN2_Set_rtt_write_condition);
    bind(c.IN2_Set_ev_fetch);
    bind(c.IN2_Set_ev_data);
    bind(c.IN2_Set_ev_code);
    bind(c.IN2_Set_ev_intr);
    bind(c.IN2_Set_ev_trg);
    bind(c.IN2_Get_ev_intr);
    bind(c.IN2_Set_Logic);
    bind(c.IN2_Set_State);
    bind(c.IN2_Get_ev_data);
    bind(c.IN3_Get_Event_RP);
    bind(c.IN2_Get_Combi_RP);
    bind(c.LOAD_ChkSrcInfo);
    bind(c.LOAD_LineToAddr);
    bind(c.ERR_GetErrID);
    bind(c.ENV_Read_Editor);
    bind(c.IN1_Put_Mem);
    bind(c.IN1_Get_rram);
    bind(c.IN1_Get_MemNC);
    bind(c.IN1_Get_Mem_EndianNC);
    bind(c.IN1_Get_rram_size);
    bind(c.IN1_Get_rram_area);
    bind(c.IN2_check_running);
    bind(c.EXP_Eassign);
    bind(c.IN2_Set_ev);
    bind(c.IN2_Change_break_mode);
    bind(c.IN2_Get_break_mode);
    bind(c.IN2_Set_ev_combi);
    bind(c.IN2_Get_target_type);
}

const RtosCoreFunctions& rtosCore() { return rtosLibrary().core(); }

void stopTraceRecording(const RtosCoreFunctions* core) {
    // Needs only the stop function, so it still works where restartTraceRecording would do
    // nothing.
    if (core && core->IN2_Rtt_Stop) core->IN2_Rtt_Stop();
}

void restartTraceRecording(const RtosCoreFunctions* core) {
    // All three are tested before the first call; otherwise a missing restart function would leave
    // the recorder stopped and its trace cleared.
    if (!core || !core->IN2_Rtt_Stop || !core->IN2_Rtt_Clear || !core->IN2_Rtt_Restart) return;
    // Recording is stopped before the clear so that no new cycles arrive in between, and starts
    // again on an empty trace.
    core->IN2_Rtt_Stop();
    core->IN2_Rtt_Clear();
    core->IN2_Rtt_Restart();
}

}  // namespace qel::rtos
