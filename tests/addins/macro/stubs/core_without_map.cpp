// A core library that exports every name the macro engine binds but
// IN1_Get_Map (and the error functions the host's error setters call): only
// the names matter to the binding.

extern "C" {
// Default visibility keeps the symbol in the library's dynamic table even when the build hides
// symbols by default. Without it a lookup by name would miss the function, and the library would
// lack more than the one name it is meant to lack.
__attribute__((visibility("default"))) int ERR_GetErrID() { return 0; }
__attribute__((visibility("default"))) int IN1_Go_exe() { return 0; }
// C linkage puts neither parameters nor return type into the symbol, so an empty list and a plain
// int are enough for a name to be found. The stubs from here on are there to be looked up: their
// signatures make no promise about what a caller would pass.
__attribute__((visibility("default"))) int IN1_Get_PC() { return 0; }
__attribute__((visibility("default"))) int IN1_Gb_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Stop_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Reset() { return 0; }
__attribute__((visibility("default"))) int IN1_SrcStep_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Step_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_SrcOver_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Over_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_SrcReturn_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Return_exe() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_reg() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_reg() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_PC() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Mem_Endian() { return 0; }
__attribute__((visibility("default"))) int IN1_Put_Mem_Endian() { return 0; }
__attribute__((visibility("default"))) int IN1_Fill() { return 0; }
__attribute__((visibility("default"))) int IN1_Move() { return 0; }
__attribute__((visibility("default"))) int IN1_Clear_Mem_Cache() { return 0; }
__attribute__((visibility("default"))) int IN1_Set_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_Reset_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_All_Reset_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_Disable_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_All_Disable_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_All_Enable_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_Search_BP() { return 0; }
__attribute__((visibility("default"))) int IN1_Clear_rram() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram_area() { return 0; }
__attribute__((visibility("default"))) int IN1_Set_rram_area() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram_size() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_rram() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_service_info() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_mcu_info() { return 0; }
// The near namesake IN1_Get_Map must stay out of this list. Adding it would complete the set of
// names and take away the one gap this library exists to show.
__attribute__((visibility("default"))) int IN1_Check_Map() { return 0; }
__attribute__((visibility("default"))) int IN1_Get_Suffix() { return 0; }
__attribute__((visibility("default"))) int IN1_Set_Suffix() { return 0; }
__attribute__((visibility("default"))) int LOAD_SetObjScope() { return 0; }
__attribute__((visibility("default"))) int LOAD_SetAddrScope() { return 0; }
__attribute__((visibility("default"))) int LOAD_StorSym() { return 0; }
__attribute__((visibility("default"))) int LOAD_ValToSym() { return 0; }
__attribute__((visibility("default"))) int LOAD_SymToVal() { return 0; }
// The names with and without the 2 are separate symbols. A lookup compares the whole name, so
// neither can stand in for the other and both have to be defined.
__attribute__((visibility("default"))) int LOAD_AddrToLine2() { return 0; }
__attribute__((visibility("default"))) int LOAD_AddrToLine() { return 0; }
__attribute__((visibility("default"))) int LOAD_LineToAddr() { return 0; }
__attribute__((visibility("default"))) int LOAD_GetSRCname2() { return 0; }
__attribute__((visibility("default"))) int LOAD_GetSRCname() { return 0; }
__attribute__((visibility("default"))) int LOAD_GetOBJname() { return 0; }
__attribute__((visibility("default"))) int LOAD_AddrToObj() { return 0; }
__attribute__((visibility("default"))) int LOAD_GetFUNCname() { return 0; }
__attribute__((visibility("default"))) int EXP_ASM_Eval() { return 0; }
__attribute__((visibility("default"))) int CEXP_Get_UpDown_Addr() { return 0; }
// This and the next three names are C++ manglings written out by hand, so that C linkage exports
// exactly that spelling without the types being declared. This one reads as
// CEXP_Print_Watch_DATA_SCRI(ANSWER_tag*, char*, char*, char*, Radix): 26 is the length of the
// name, and each S1_ repeats the char* before it. A changed letter or count makes it a different
// symbol.
__attribute__((visibility("default"))) int _Z26CEXP_Print_Watch_DATA_SCRIP10ANSWER_tagPcS1_S1_5Radix() { return 0; }
// Reads as CEXP_Delete_Symbol_Node(Symbol_Node_tag*).
__attribute__((visibility("default"))) int _Z23CEXP_Delete_Symbol_NodeP15Symbol_Node_tag() { return 0; }
// Reads as CEXP_Gen_Tree(Symbol_Node_tag*, unsigned int), the closing j being the unsigned int.
__attribute__((visibility("default"))) int _Z13CEXP_Gen_TreeP15Symbol_Node_tagj() { return 0; }
// Reads as CEXP_Get_Symbol_Node(const char*, Symbol_Node_tag**). The stub leaves the second
// pointer's target unwritten.
__attribute__((visibility("default"))) int _Z20CEXP_Get_Symbol_NodePKcPP15Symbol_Node_tag() { return 0; }
__attribute__((visibility("default"))) int EVT_Happen() { return 0; }
__attribute__((visibility("default"))) int EVT_RequestMode() { return 0; }
__attribute__((visibility("default"))) int ENV_Get_LANG() { return 0; }
__attribute__((visibility("default"))) int LOAD_StorBit() { return 0; }
__attribute__((visibility("default"))) int LOAD_ValToBit() { return 0; }
__attribute__((visibility("default"))) int LOAD_BitToVal() { return 0; }
__attribute__((visibility("default"))) int EVT_SetFile() { return 0; }
// The three setters have real parameter lists because they may be called and not just looked up.
// They drop what they are given, so ERR_GetErrID still answers 0 after an error has been set.
__attribute__((visibility("default"))) void ERR_SetErrID(unsigned) {}
__attribute__((visibility("default"))) void ERR_SetErrdata(int, unsigned) {}
__attribute__((visibility("default"))) void ERR_SetErrstr(int, const char*) {}
}
