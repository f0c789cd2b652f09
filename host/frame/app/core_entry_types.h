// Types and exported symbols of the core entry points that the core's own
// headers do not declare in the form the host binds: the ones exported under
// their C++ names (looked up by mangled symbol, which carries the signature)
// and the plain ones whose declarations are still to come.
//
// The host never calls these through a declaration, only through a pointer
// of the type below, so the records they pass stay opaque here.
#pragma once

#include "core/api/cppdb.h"

#include <cstdint>

struct Symbol_Node_tag;
struct ANSWER_tag;

namespace qel::host::core_entry {

// The watch printers' display base (0 hexadecimal, 1 binary, 2 decimal) is
// an enumeration in the core; it travels as an int.
using RadixValue = std::int32_t;

// Plain names.
using CEXP_Get_UpDown_Addr_t = std::int32_t (*)(std::uint32_t* address, std::uint32_t* frameBase);
using ASM_MakeAsm_t = int (*)(std::uint32_t* address, const char* line);
using ASM_TranslateAsm_t = int (*)(std::uint32_t address, const char* line, std::uint8_t** code,
                                   std::uint32_t* length);
using ASM2_SetMXFlag_t = int (*)(std::uint32_t m, std::uint32_t x);
using ASM2_GetMXFlag_t = int (*)(std::uint32_t* m, std::uint32_t* x);
using EXP_Init_t = void (*)();
using EXP_ASM_Eval_t = int (*)(const char* text, int radix, int symbolFirst, std::uint32_t* value);
using EXP_Change_RADIX_t = int (*)(int radix);

// C++ names.
using CEXP_Delete_Symbol_Node_t = void (*)(Symbol_Node_tag*);
using CEXP_Get_Symbol_Node_t = std::int32_t (*)(const char*, Symbol_Node_tag**);
using CEXP_Set_UpDown_Addr_t = void (*)(std::uint32_t, std::uint32_t);
using CEXP_Clear_UpDown_Addr_t = void (*)();
using CEXP_Get_RRAM_t = void (*)();
using CEXP_Clear_rram_t = void (*)();
using CEXP_Set_Disp_String_t = void (*)(std::int32_t);
using CEXP_Get_Disp_String_t = std::int32_t (*)();
using CEXP_Gen_Tree_t = ANSWER_tag* (*)(Symbol_Node_tag*, std::uint32_t);
using CEXP_Gen_TreeWithMode_t = ANSWER_tag* (*)(Symbol_Node_tag*, int, std::uint32_t);
using CEXP_Gen_Tree_RRAM_t = ANSWER_tag* (*)(Symbol_Node_tag*, int, std::uint32_t);
using CEXP_Destractor_t = void (*)();
using CEXP_Print_Watch_DATA_QDB_t = std::int32_t (*)(ANSWER_tag*, char*, char*, char*, RadixValue);
using CEXP_Print_Watch_DATA_SCRI_t = std::int32_t (*)(ANSWER_tag*, char*, char*, char*, RadixValue);
using CEXP_Print_Watch_DATA_QDB_RRAM_t = std::int32_t (*)(ANSWER_tag*, char*, char*, char*,
                                                          RadixValue, std::int32_t*);
using Mangle_demangle_t = decltype(&Mangle::demangle);

}  // namespace qel::host::core_entry
