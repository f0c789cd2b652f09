// A core library that exports every name the panel library binds but
// IN1_Set_rram_area, the last of its fourteen: only the names matter.
extern "C" {
__attribute__((visibility("default"))) int EXP_Eval() { return 0; }
__attribute__((visibility("default"))) int LOAD_ValToSym() { return 0; }
__attribute__((visibility("default"))) int LOAD_BitToVal() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_mcu_info() { return 0; }
__attribute__((visibility("default"))) int IN1_Check_Map() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem_Endian() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem_Endian2() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem_Endian4() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_service_info() { return 1; }
__attribute__((visibility("default"))) int IN1_Get_rram_size() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram_area() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_MemNC() { return 0; }
// The host's error setters reach these.
__attribute__((visibility("default"))) int ERR_GetErrID() { return 0; }
}
