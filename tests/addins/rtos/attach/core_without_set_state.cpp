// A core library that exports every name the real-time OS window library
// binds but IN2_Set_State, which no code of that library calls: only the
// names matter to the binding.

extern "C" {
// Each stub here exists to be found by name. C linkage keeps the name unmangled, so a lookup of
// IN1_Put_Mem_Endian matches this symbol, and the visibility attribute keeps it exported even if
// the library is built with hidden visibility. Without either, the lookup would miss and the
// binding would stop on this name instead of IN2_Set_State.
__attribute__((visibility("default"))) int IN1_Put_Mem_Endian() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem_Endian() { return 0; }
__attribute__((visibility("default"))) int LOAD_SymToVal() { return 0; }
__attribute__((visibility("default"))) int LOAD_GetNowObj() { return 0; }
__attribute__((visibility("default"))) int LOAD_SetObjScope() { return 0; }
// A symbol looked up by name carries no signature, so the empty parameter list and int result need
// not match what the binder casts the address to. The stubs are for binding, not for calling: they
// read no arguments, fill no output and just return 0.
__attribute__((visibility("default"))) int IN1_Get_PC() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_mcu_info() { return 0; }
// Symbol lookup compares whole names, so this entry is separate from LOAD_SymToVal above and
// neither can stand in for the other.
__attribute__((visibility("default"))) int LOAD_GlobalSymToVal() { return 0; }
__attribute__((visibility("default"))) int EXP_Eval() { return 0; }
__attribute__((visibility("default"))) int ENV_Read_Font() { return 0; }
__attribute__((visibility("default"))) int ENV_Read_PrivateFont2() { return 0; }
__attribute__((visibility("default"))) int ENV_Write_PrivateFont2() { return 0; }
__attribute__((visibility("default"))) int ENV_Get_LANG() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_rtt_time_str() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_rtt_area() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_rtt_data() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_rp_mode() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_rp_mode() { return 0; }
__attribute__((visibility("default"))) int IN2_Rtt_Clear() { return 0; }
__attribute__((visibility("default"))) int IN2_Rtt_Stop() { return 0; }
__attribute__((visibility("default"))) int IN2_Rtt_Restart() { return 0; }
__attribute__((visibility("default"))) int IN2_convert_time() { return 0; }
__attribute__((visibility("default"))) int IN2_reverse_convert_time() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_Rm() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_Rm() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_rtt_write_condition() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_rtt_write_condition() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_fetch() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_data() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_code() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_intr() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_trg() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_ev_intr() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_Logic() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_ev_data() { return 0; }
// The prefix is IN3 here, unlike the IN2 neighbours; a stub has to repeat the exact spelling that
// is looked up.
__attribute__((visibility("default"))) int IN3_Get_Event_RP() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_Combi_RP() { return 0; }
__attribute__((visibility("default"))) int LOAD_ChkSrcInfo() { return 0; }
__attribute__((visibility("default"))) int LOAD_LineToAddr() { return 0; }
__attribute__((visibility("default"))) int ERR_GetErrID() { return 0; }
__attribute__((visibility("default"))) int ENV_Read_Editor() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_MemNC() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem_EndianNC() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram_size() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram_area() { return 0; }
__attribute__((visibility("default"))) int IN2_check_running() { return 0; }
__attribute__((visibility("default"))) int EXP_Eassign() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev() { return 0; }
__attribute__((visibility("default"))) int IN2_Change_break_mode() { return 0; }
__attribute__((visibility("default"))) int IN2_Get_break_mode() { return 0; }
__attribute__((visibility("default"))) int IN2_Set_ev_combi() { return 0; }
// A name newly bound by the window library needs a stub in this list too: attach_test.cpp expects
// exactly one message box, naming IN2_Set_State, and a second absent name could change that
// result. Adding IN2_Set_State itself would remove the failure the test is built on.
__attribute__((visibility("default"))) int IN2_Get_target_type() { return 0; }
}
