// The core library's entry points the host binds at start-up, in the order
// they are bound: the first missing one is the one reported and nothing after
// it is bound. Each row is one of
//   C(name)    exported under its plain name, typed by the core's declaration;
//   T(name)    exported under its plain name, typed by core_entry_types.h
//              (the core's header does not declare it yet);
//   P(member, symbol, declaration)
//              exported under its mangled C++ name `symbol`, which demangles
//              to `declaration`; typed by core_entry_types.h (member is the
//              name with "::" as "_").
// The table of variables, the binder and the tests' list of names all come
// from this one list.
#pragma once

// The caller passes three macros, and each row expands through one of them, so one list can yield
// variables, binding calls or names. Row order is binding order: if CEXP_Get_RRAM were missing,
// the ERR_ rows above it would be bound and everything below it left unbound. In a P row the
// symbol must match the declaration exactly: in _Z20CEXP_Set_UpDown_Addrjj, 20 is the length of
// the name and each j is one unsigned int, so a changed signature needs a new symbol. Every row
// but the last ends in a backslash, which keeps the list a single macro.
#define QEL_CORE_ENTRY_POINTS(C, T, P) \
    C(ERR_SetErrID) C(ERR_GetErrID) C(ERR_InitTable) C(ERR_SetErrdata) C(ERR_GetErrdata)                 \
    C(ERR_SetErrstr) C(ERR_GetErrstr) C(CEXP_Set_Scope) T(CEXP_Get_UpDown_Addr)                          \
    P(CEXP_Delete_Symbol_Node, "_Z23CEXP_Delete_Symbol_NodeP15Symbol_Node_tag",                          \
        "CEXP_Delete_Symbol_Node(Symbol_Node_tag*)")                                                     \
    P(CEXP_Get_Symbol_Node, "_Z20CEXP_Get_Symbol_NodePKcPP15Symbol_Node_tag",                            \
        "CEXP_Get_Symbol_Node(char const*, Symbol_Node_tag**)")                                          \
    P(CEXP_Set_UpDown_Addr, "_Z20CEXP_Set_UpDown_Addrjj",                                                \
        "CEXP_Set_UpDown_Addr(unsigned int, unsigned int)")                                              \
    P(CEXP_Clear_UpDown_Addr, "_Z22CEXP_Clear_UpDown_Addrv",                                             \
        "CEXP_Clear_UpDown_Addr()")                                                                      \
    P(CEXP_Get_RRAM, "_Z13CEXP_Get_RRAMv",                                                               \
        "CEXP_Get_RRAM()")                                                                               \
    P(CEXP_Clear_rram, "_Z15CEXP_Clear_rramv",                                                           \
        "CEXP_Clear_rram()")                                                                             \
    P(CEXP_Set_Disp_String, "_Z20CEXP_Set_Disp_Stringi",                                                 \
        "CEXP_Set_Disp_String(int)")                                                                     \
    P(CEXP_Get_Disp_String, "_Z20CEXP_Get_Disp_Stringv",                                                 \
        "CEXP_Get_Disp_String()")                                                                        \
    P(CEXP_Gen_Tree, "_Z13CEXP_Gen_TreeP15Symbol_Node_tagj",                                             \
        "CEXP_Gen_Tree(Symbol_Node_tag*, unsigned int)")                                                 \
    P(CEXP_Gen_TreeWithMode, "_Z21CEXP_Gen_TreeWithModeP15Symbol_Node_tagij",                            \
        "CEXP_Gen_TreeWithMode(Symbol_Node_tag*, int, unsigned int)")                                    \
    P(CEXP_Gen_Tree_RRAM, "_Z18CEXP_Gen_Tree_RRAMP15Symbol_Node_tagij",                                  \
        "CEXP_Gen_Tree_RRAM(Symbol_Node_tag*, int, unsigned int)")                                       \
    P(CEXP_Destractor, "_Z15CEXP_Destractorv",                                                           \
        "CEXP_Destractor()")                                                                             \
    P(CEXP_Print_Watch_DATA_QDB, "_Z25CEXP_Print_Watch_DATA_QDBP10ANSWER_tagPcS1_S1_5Radix",             \
        "CEXP_Print_Watch_DATA_QDB(ANSWER_tag*, char*, char*, char*, Radix)")                            \
    P(CEXP_Print_Watch_DATA_SCRI, "_Z26CEXP_Print_Watch_DATA_SCRIP10ANSWER_tagPcS1_S1_5Radix",           \
        "CEXP_Print_Watch_DATA_SCRI(ANSWER_tag*, char*, char*, char*, Radix)")                           \
    P(CEXP_Print_Watch_DATA_QDB_RRAM, "_Z30CEXP_Print_Watch_DATA_QDB_RRAMP10ANSWER_tagPcS1_S1_5RadixPi", \
        "CEXP_Print_Watch_DATA_QDB_RRAM(ANSWER_tag*, char*, char*, char*, Radix, int*)")                 \
    P(Mangle_demangle, "_ZN6Mangle8demangleEPK10CVFunction",                                             \
        "Mangle::demangle(CVFunction const*)")                                                           \
    C(GetCppDB) C(GetCrossType) C(GetFormatType) C(ENV_Read_Path) C(ENV_Write_Path)                      \
    C(ENV_Write_ScriptInitFile) C(ENV_Get_ScriptInitFile) C(ENV_Read_MainLayout)                         \
    C(ENV_Write_MainLayout) C(ENV_Read_StartupSymbol) C(ENV_Write_StartupSymbol) C(ENV_Read_Tab)         \
    C(ENV_Write_Tab) C(ENV_Read_ALIAS) C(ENV_Write_ALIAS) C(ENV_Get_LANG) C(ENV_Read_Font)               \
    C(ENV_Write_Font) C(ENV_Write_Resume) C(ENV_Read_Resume) C(ENV_Read_LoadFile)                        \
    C(ENV_Read_AutoLoad) C(ENV_Write_AutoLoad) C(ENV_Read_MACRO) C(ENV_Write_MACRO)                      \
    C(ENV_Read_MacroPath) C(ENV_Write_MacroPath) C(ENV_Write_Editor) C(ENV_Read_Editor)                  \
    C(ENV_SetAutoDownLoadType) C(ENV_GetAutoDownLoadType) C(ENV_Read_DownLoadRecentFileNum)              \
    C(ENV_Write_DownLoadRecentFileNum) C(ENV_Read_PrivateFont2) C(ENV_Write_PrivateFont2)                \
    C(ENV_SetInitFile) C(ENV_Get_SAVEDISASM_FILTER) C(ENV_Get_UPLOAD_FILTER) C(ENV_Get_VQB_HELP)         \
    C(ENV_Get_LOAD_FILTER) C(ENV_Get_LOAD_FILTER_EXT) C(ENV_Get_LOADMEM_FILTER)                          \
    C(ENV_Get_LOADSYM_FILTER) C(ENV_Get_LOAD_ENABLE_EXT_Num) C(ENV_Get_LOAD_ENABLE_EXT_Member)           \
    C(ENV_Get_LOAD_FILTER_DISP) C(ENV_Get_LOADMEM_FILTER_EXT) C(ENV_Get_LOADMEM_FILTER_DISP)             \
    C(ENV_Get_LOADSYM_FILTER_DISP) C(ENV_Get_LOADSYM_FILTER_EXT) C(ENV_Get_VQB_TITLE)                    \
    C(ENV_Get_LOADMEM_ENABLE_EXT_Num) C(ENV_Get_LOADMEM_ENABLE_EXT_Member)                               \
    C(ENV_Get_LOADSYM_ENABLE_EXT_Num) C(ENV_Get_LOADSYM_ENABLE_EXT_Member)                               \
    C(ENV_Get_UPLOADMOT_FILTER) C(ENV_Get_UPLOADHEX_FILTER) C(ENV_Get_UPLOAD_ENABLE_EXT_Num)             \
    C(ENV_Get_UPLOAD_ENABLE_EXT_Member) C(ENV_Get_UPLOADMOT_ENABLE_EXT_Num)                              \
    C(ENV_Get_UPLOADMOT_ENABLE_EXT_Member) C(ENV_Get_UPLOADHEX_ENABLE_EXT_Num)                           \
    C(ENV_Get_UPLOADHEX_ENABLE_EXT_Member) C(ENV_Get_SAVEDISASM_ENABLE_EXT_Num)                          \
    C(ENV_Get_SAVEDISASM_ENABLE_EXT_Member) C(ENV_Get_ScriptRunFile) C(ENV_SetParlexInstance)            \
    C(ENV_Get_CheckRunSampling) C(EVT_SetHWND) C(EVT_Happen) C(EVT_RequestMode)                          \
    C(EVT_ChkLoadfile) C(EVT_ChkFunc) C(EVT_ChkFile) C(EVT_ChkUp) C(EVT_ChkDown) C(EVT_SetFunc)          \
    C(EVT_SetFile) C(EVT_SetUp) C(EVT_SetDown) C(EVT_Cancel) C(QDB_EventLoop)                            \
    C(EVT_SetAccelData) C(EVT_ConnectionStartCOM) C(IN1_Set_BP) C(IN1_Reset_BP)                          \
    C(IN1_All_Reset_BP) C(IN1_Disable_BP) C(IN1_All_Disable_BP) C(IN1_All_Enable_BP)                     \
    C(IN1_Search_BP) C(IN1_Get_BP) C(IN1_Dis_Connect) C(IN1_Reset) C(IN1_Go_exe) C(IN1_Gb_exe)           \
    C(IN1_Come_exe) C(IN1_Stop_exe) C(IN1_SrcStep_exe) C(IN1_SrcOver_exe) C(IN1_SrcReturn_exe)           \
    C(IN1_Step_exe) C(IN1_Over_exe) C(IN1_Return_exe) C(IN1_Get_PC) C(IN1_Put_PC) C(IN1_Get_reg)         \
    C(IN1_Get_all_reg) C(IN1_Put_reg) C(IN1_Get_Mem) C(IN1_Get_MemNC) C(IN1_Put_Mem) C(IN1_Fill)         \
    C(IN1_Move) C(IN1_Move2) C(IN1_Get_Mem_Endian) C(IN1_Get_Mem_EndianNC) C(IN1_Put_Mem_Endian)         \
    C(IN1_Check_Map) C(IN1_Clear_rram) C(IN1_Set_rram_area) C(IN1_Get_rram_area) C(IN1_Get_rram)         \
    C(IN1_Get_rram_size) C(IN1_Check_run) C(IN1_Get_mcu_info) C(IN1_Get_service_info)                    \
    C(IN1_Get_Suffix) C(IN1_Set_Suffix) C(IN1_Get_VQVersion) C(IN1_Get_Copyrightyear)                    \
    C(IN1_Get_Map) C(IN1_Get_Mem2) C(IN1_Get_Mem2NC) C(IN1_Get_Mem_Endian2)                              \
    C(IN1_Get_Mem_Endian2NC) C(IN1_WhereAddr) C(IN1_Clear_Mem_Cache) C(IN1_Get_Measure)                  \
    C(IN1_IsStep) C(IN1_Put_Mem2) C(IN1_Put_Mem_Endian2) C(IN1_Get_MX) C(IN1_Get_YBVersion)              \
    C(IN1_Get_YBCopyrightyear) C(IN1_Get_FwVersion) C(IN1_Get_ParlexType)                                \
    C(IN1_Check_MCU_status) C(IN1_Check_running) C(IN1_Set_cv_base) C(IN1_Set_cv_mode_append)            \
    C(IN1_Search_cv_data) C(IN1_Set_YB) C(IN1_Set_ADIB) C(IN1_Search_ADIB) C(IN1_Reset_ADIB)             \
    C(IN1_Get_cv_data) C(IN1_Get_cv_base) C(IN1_Clear_cv_data) C(IN1_Check_Hbreak)                       \
    C(IN1_Check_PB_Mem_Area) C(IN1_GetStrBP) C(IN1_Set_Hbreak) C(IN1_Get_regtbl_num)                     \
    C(IN1_Get_regtbl_name) C(IN1_Get_regtbl_menu) C(IN1_Get_regtbl_no) C(IN1_Clear_OnExit)               \
    C(IN1_Clear_rtt_cache) C(IN1_Get_rram2) C(IN1_Get_rram4) C(IN1_IsBP) C(IN1_IsADIBP)                  \
    C(IN1_Get_BP_Pass) C(IN1_Set_BP_Pass) C(IN1_Is_FreeRunMode) C(IN1_Get_Break_reason)                  \
    C(IN1_GetCommType) C(LOAD_UploadMot) C(LOAD_UploadHex) C(LOAD_UploadBin) T(ASM_MakeAsm)              \
    T(ASM_TranslateAsm) C(ASM_MakeUnAsm) C(ASM_TranslateUnAsm) C(ASM_MakeUnLasm)                         \
    C(ASM_GetUnAsmTitle) C(ASM_Get_UnLasm) T(ASM2_SetMXFlag) T(ASM2_GetMXFlag) T(EXP_Init)               \
    C(EXP_Eval) T(EXP_ASM_Eval) C(EXP_Eassign) T(EXP_Change_RADIX) C(LOAD_Init) C(LOAD_Inval)            \
    C(LOAD_File) C(LOAD_SetObjScope) C(LOAD_SetAddrScope) C(LOAD_ValToSym) C(LOAD_SymToVal)              \
    C(LOAD_AddrToLine) C(LOAD_AddrToLine2) C(LOAD_LineToAddr) C(LOAD_SetNowSrc) C(LOAD_StorSym)          \
    C(LOAD_ChkSrcInfo) C(LOAD_AddrToObj) C(LOAD_GetNowObj) C(LOAD_GetSRCname) C(LOAD_GetOBJname)         \
    C(LOAD_GetFUNCname) C(LOAD_ValToBit) C(LOAD_BitToVal) C(LOAD_StorBit) C(LOAD_GetSecInfo)             \
    C(LOAD_GetFuncInfo) C(LOAD_SetSearchPath) C(LOAD_GetSearchPath) C(LOAD_LocalSymToVal)                \
    C(LOAD_GlobalSymToVal) C(LOAD_LocalBitToVal) C(LOAD_GlobalBitToVal) C(LOAD_GetSRCname2)              \
    C(LOAD_GetFUNCinfo) C(LOAD_FuncIn2) C(LOAD_GetFullPath) C(LOAD_GetNowSrc)                            \
    C(LOAD_NearAddrToLine) C(LOAD_AddrInFunc) C(LOAD_IsLoading) C(LOAD_Close)                            \
    C(LOAD_SrcHaveLines) C(SRCINFO_GetSrcFileFullPath) C(SRCINFO_TimeStamp_SetCheckFlag)                 \
    C(SRCINFO_TimeStamp_CheckSrcFileTimeStamp) C(SRCINFO_TimeStamp_IsCheckFlag)                          \
    C(SRCINFO_TimeStamp_SetLoadFileInfo) C(SRCINFO_SetMainFrame)                                         \
    C(SRCINFO_Edit_IncrementNumOfEdit) C(SRCINFO_Edit_DecrementNumOfEdit)                                \
    C(SRCINFO_Edit_GetNumOfEdit) C(SRCINFO_Edit_IsNotExistedEditMode)
