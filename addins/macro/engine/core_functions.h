// The core, target GUI and transport functions the engine calls, bound by
// name. Three tables: the core functions every service uses, bound once for
// the library; those each engine binds for itself; the trace and coverage
// functions, bound on the first trace service of the process.
#pragma once

#include "core/api/cexp.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "core/api/raw_blocks.h"
#include "core/api/yb.h"
#include "platform/portable_types.h"
#include "targetgui/api/cmd.h"
#include "transport/api/com.h"

#include <cstdint>

namespace qel::macro {

// One cycle of the real-time trace as the trace service reads it.
struct TraceRecord {
    // The core's IN2_Get_rtt_data gets a pointer to this record, so the layout is part of the
    // call: both words, then status, byte0 and byte1 fill the first twelve bytes. Reordering or
    // resizing a field shifts the later ones. No field has a default value, so a record declared
    // without an initialiser holds nothing usable until a call has filled it.
    std::uint32_t word0;
    std::uint32_t word1;
    // Sixteen bits, then the two single bytes: together they make one 32-bit word at offsets 8 to
    // 11, with no padding between them.
    std::uint16_t status;
    std::uint8_t byte0;
    std::uint8_t byte1;
    // Keeps its place although nothing is read from it: it covers offsets 12 to 15, which puts the
    // double at 16 whether the platform aligns doubles to four or to eight bytes.
    std::uint32_t unused;
    // At offset 16, which makes the record 24 bytes long.
    double time;
};

using TraceDataFn = int (*)(std::uint32_t cycle, TraceRecord* record);
using TraceBusFn = int (*)(std::uint32_t cycle, std::uint32_t* first, std::uint32_t* second, const char** text);
using TraceFetchFn = int (*)(std::uint32_t cycle, std::uint32_t* first, std::uint32_t* second, std::uint32_t* kind,
                             std::uint32_t* isFetch);
using CoverageGetFn = int (*)(std::uint32_t start, std::uint32_t end, std::uint32_t* first, std::uint32_t* last,
                              std::uint8_t* bitmap);
using CoverageSetFn = int (*)(std::uint32_t start, std::uint32_t end, const std::uint8_t* bitmap);
using CoverageBaseSetFn = int (*)(std::uint32_t base);
using CoverageClearFn = int (*)();

// The plain-named core functions, in binding order, and the four the core
// exports under decorated names (CEXP_ entries of kCexpEntryPoints).
#define QEL_MACRO_CORE_TABLE(X)                                   \
    X(ERR_GetErrID, decltype(&::ERR_GetErrID))                    \
    X(IN1_Go_exe, decltype(&::IN1_Go_exe))                        \
    X(IN1_Get_PC, decltype(&::IN1_Get_PC))                        \
    X(IN1_Gb_exe, decltype(&::IN1_Gb_exe))                        \
    X(IN1_Stop_exe, decltype(&::IN1_Stop_exe))                    \
    X(IN1_Reset, decltype(&::IN1_Reset))                          \
    X(IN1_SrcStep_exe, decltype(&::IN1_SrcStep_exe))              \
    X(IN1_Step_exe, decltype(&::IN1_Step_exe))                    \
    X(IN1_SrcOver_exe, decltype(&::IN1_SrcOver_exe))              \
    X(IN1_Over_exe, decltype(&::IN1_Over_exe))                    \
    X(IN1_SrcReturn_exe, decltype(&::IN1_SrcReturn_exe))          \
    X(IN1_Return_exe, decltype(&::IN1_Return_exe))                \
    X(IN1_Get_reg, decltype(&::IN1_Get_reg))                      \
    X(IN1_Put_reg, decltype(&::IN1_Put_reg))                      \
    X(IN1_Put_PC, decltype(&::IN1_Put_PC))                        \
    X(IN1_Get_Mem, decltype(&::IN1_Get_Mem))                      \
    X(IN1_Put_Mem, decltype(&::IN1_Put_Mem))                      \
    X(IN1_Get_Mem_Endian, decltype(&::IN1_Get_Mem_Endian))        \
    X(IN1_Put_Mem_Endian, decltype(&::IN1_Put_Mem_Endian))        \
    X(IN1_Fill, decltype(&::IN1_Fill))                            \
    X(IN1_Move, decltype(&::IN1_Move))                            \
    X(IN1_Clear_Mem_Cache, decltype(&::IN1_Clear_Mem_Cache))      \
    X(IN1_Set_BP, decltype(&::IN1_Set_BP))                        \
    X(IN1_Get_BP, decltype(&::IN1_Get_BP))                        \
    X(IN1_Reset_BP, decltype(&::IN1_Reset_BP))                    \
    X(IN1_All_Reset_BP, decltype(&::IN1_All_Reset_BP))            \
    X(IN1_Disable_BP, decltype(&::IN1_Disable_BP))                \
    X(IN1_All_Disable_BP, decltype(&::IN1_All_Disable_BP))        \
    X(IN1_All_Enable_BP, decltype(&::IN1_All_Enable_BP))          \
    X(IN1_Search_BP, decltype(&::IN1_Search_BP))                  \
    X(IN1_Clear_rram, decltype(&::IN1_Clear_rram))                \
    X(IN1_Get_rram_area, decltype(&::IN1_Get_rram_area))          \
    X(IN1_Set_rram_area, decltype(&::IN1_Set_rram_area))          \
    X(IN1_Get_rram_size, decltype(&::IN1_Get_rram_size))          \
    X(IN1_Get_rram, decltype(&::IN1_Get_rram))                    \
    X(IN1_Get_service_info, decltype(&::IN1_Get_service_info))    \
    X(IN1_Get_mcu_info, decltype(&::IN1_Get_mcu_info))            \
    X(IN1_Get_Map, decltype(&::IN1_Get_Map))                      \
    X(IN1_Check_Map, decltype(&::IN1_Check_Map))                  \
    X(IN1_Get_Suffix, decltype(&::IN1_Get_Suffix))                \
    X(IN1_Set_Suffix, decltype(&::IN1_Set_Suffix))                \
    X(LOAD_SetObjScope, decltype(&::LOAD_SetObjScope))            \
    X(LOAD_SetAddrScope, decltype(&::LOAD_SetAddrScope))          \
    X(LOAD_StorSym, decltype(&::LOAD_StorSym))                    \
    X(LOAD_ValToSym, decltype(&::LOAD_ValToSym))                  \
    X(LOAD_SymToVal, decltype(&::LOAD_SymToVal))                  \
    X(LOAD_AddrToLine2, decltype(&::LOAD_AddrToLine2))            \
    X(LOAD_AddrToLine, decltype(&::LOAD_AddrToLine))              \
    X(LOAD_LineToAddr, decltype(&::LOAD_LineToAddr))              \
    X(LOAD_GetSRCname2, decltype(&::LOAD_GetSRCname2))            \
    X(LOAD_GetSRCname, decltype(&::LOAD_GetSRCname))              \
    X(LOAD_GetOBJname, decltype(&::LOAD_GetOBJname))              \
    X(LOAD_AddrToObj, decltype(&::LOAD_AddrToObj))                \
    X(LOAD_GetFUNCname, decltype(&::LOAD_GetFUNCname))            \
    X(EXP_ASM_Eval, decltype(&::EXP_ASM_Eval))                    \
    X(CEXP_Get_UpDown_Addr, decltype(&::CEXP_Get_UpDown_Addr))    \
    X(CEXP_Print_Watch_DATA_SCRI, decltype(&::CEXP_Print_Watch_DATA_SCRI)) \
    X(CEXP_Delete_Symbol_Node, decltype(&::CEXP_Delete_Symbol_Node)) \
    X(CEXP_Gen_Tree, decltype(&::CEXP_Gen_Tree))                  \
    X(CEXP_Get_Symbol_Node, decltype(&::CEXP_Get_Symbol_Node))    \
    X(CEXP_Set_Scope, decltype(&::CEXP_Set_Scope))                \
    X(EVT_Happen, decltype(&::EVT_Happen))                        \
    X(EVT_RequestMode, decltype(&::EVT_RequestMode))              \
    X(ENV_Get_LANG, decltype(&::ENV_Get_LANG))                    \
    X(LOAD_StorBit, decltype(&::LOAD_StorBit))                    \
    X(LOAD_ValToBit, decltype(&::LOAD_ValToBit))                  \
    X(LOAD_BitToVal, decltype(&::LOAD_BitToVal))                  \
    X(EVT_SetFile, decltype(&::EVT_SetFile))

// The core functions that each engine binds for itself. An entry gives the name to look up and the
// pointer type; decltype takes the type from the core's header without calling or linking the
// function, so a signature changed there reaches the member at the next build. A line added here
// adds a member to EngineFunctions, and whatever else expands the table sees it too.
#define QEL_MACRO_ENGINE_YB_TABLE(X)                                      \
    X(YB_Check_Info_Run, decltype(&::YB_Check_Info_Run))                  \
    X(YB_Put_Info_RegNew, decltype(&::YB_Put_Info_RegNew))                \
    X(YB_send_command, decltype(&::YB_send_command))                      \
    X(YB_send_byte, decltype(&::YB_send_byte))                            \
    X(YB_send_hex, decltype(&::YB_send_hex))                              \
    X(YB_send_action, decltype(&::YB_send_action))                        \
    X(YB_receive_state, decltype(&::YB_receive_state))                    \
    X(YB_receive_byte, decltype(&::YB_receive_byte))                      \
    X(YB_receive_hex, decltype(&::YB_receive_hex))                        \
    X(YB_receive_bin_state, decltype(&::YB_receive_bin_state))            \
    X(YB_receive_bin_byte, decltype(&::YB_receive_bin_byte))              \
    X(YB_receive_bin_checksum, decltype(&::YB_receive_bin_checksum))      \
    X(YB_receive_bin_end, decltype(&::YB_receive_bin_end))                \
    X(YB_send_bin_action, decltype(&::YB_send_bin_action))                \
    X(YB_send_bin_char, decltype(&::YB_send_bin_char))                    \
    X(YB_send_bin_init, decltype(&::YB_send_bin_init))                    \
    X(YB_receive_bin_init, decltype(&::YB_receive_bin_init))              \
    X(YB_send_bin_byte, decltype(&::YB_send_bin_byte))                    \
    X(YB_send_bin_checksum, decltype(&::YB_send_bin_checksum))

// Seven entries take their type from the core's declarations, the other seven from the aliases
// above, such as TraceDataFn with its TraceRecord pointer. The compiler does not compare an alias
// with the core's own declaration, so a change of parameters on the core's side has to be carried
// into the alias by hand.
#define QEL_MACRO_TRACE_TABLE(X)                                  \
    X(IN2_convert_time, decltype(&::IN2_convert_time))            \
    X(IN2_Clear_rtt_cache, decltype(&::IN2_Clear_rtt_cache))      \
    X(IN2_Get_rtt_data, TraceDataFn)                              \
    X(IN2_Get_rtt_area, decltype(&::IN2_Get_rtt_area))            \
    X(IN2_Get_rtt_dasm, decltype(&::IN2_Get_rtt_dasm))            \
    X(IN2_Get_rtt_bus, TraceBusFn)                                \
    X(IN2_Check_rtt_isfetch, TraceFetchFn)                        \
    X(IN2_Clear_cv_data, CoverageClearFn)                         \
    X(IN2_Get_cv_data, CoverageGetFn)                             \
    X(IN2_Set_cv_data, CoverageSetFn)                             \
    X(IN2_Get_cv_base, decltype(&::IN2_Get_cv_base))              \
    X(IN2_Set_cv_base, CoverageBaseSetFn)                         \
    X(IN2_Clear_Cv_Cache, decltype(&::IN2_Clear_Cv_Cache))        \
    X(IN3_Get_Info, decltype(&::IN3_Get_Info))

// Turns one table entry into one pointer member of the same name: X(IN2_Get_cv_data,
// CoverageGetFn) becomes "CoverageGetFn IN2_Get_cv_data = nullptr;". The leading "::" in the
// tables' decltype entries matters here, because the member carries the function's own name and
// the type must come from the global one. The macro is undefined after the structs, while the
// tables stay defined for other expansions.
#define QEL_MACRO_MEMBER(name, type) type name = nullptr;

// Starts with every pointer null and is filled by name. Engines reach it through the plain pointer
// in EnginePorts, which owns nothing, so the filled table must outlive the engines that use it; a
// null pointer there means that no debugger services exist.
struct CoreFunctions {
    QEL_MACRO_CORE_TABLE(QEL_MACRO_MEMBER)
};

// Handed out by TracePort::functions() as a reference, so callers share one table instead of
// copying it. Since a name that could not be bound stays null, each pointer has to be tested
// before it is called.
struct TraceFunctions {
    QEL_MACRO_TRACE_TABLE(QEL_MACRO_MEMBER)
};

// Bound by each engine: the command line from the target GUI library, the
// monitor primitives from the core, the four block functions from the
// transport (any of which may be missing) and the core's two that hear what
// the blocks sent and took (a core without them leaves the blocks' answers
// uncounted).
struct EngineFunctions {
    // The type follows the target GUI's header, so only the address is settled at run time; null
    // until the engine's binder has set it.
    decltype(&::CMD_parse) CMD_parse = nullptr;
    // This pointer and the next three come from the transport and may still be null after a
    // successful binding, so a caller tests the one it needs instead of relying on the binder's
    // result.
    decltype(&::COM_SendBlock) COM_SendBlock = nullptr;
    decltype(&::COM_ReceiveBlock) COM_ReceiveBlock = nullptr;
    decltype(&::COM_Return_data_size) COM_Return_data_size = nullptr;
    decltype(&::COM_GetLastError) COM_GetLastError = nullptr;
    // These two take their types from raw_blocks rather than by decltype from a declared function.
    // Null is a valid final state for both: the block is still sent or taken, and only the report
    // to the core is left out.
    raw_blocks::SentFn QEL_RawBlockSent = nullptr;
    raw_blocks::TakenFn QEL_RawBlockTaken = nullptr;
    // Expands to one null pointer for each entry of the YB table, named as the core exports it.
    QEL_MACRO_ENGINE_YB_TABLE(QEL_MACRO_MEMBER)
};

#undef QEL_MACRO_MEMBER

// The decorated symbol of a C++-named core entry point.
const char* cexpSymbol(const char* name);

}  // namespace qel::macro
