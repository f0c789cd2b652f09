// Pointer types of the core entry points that the command language binds but
// whose declarations the core's public headers do not carry, and the
// decorated symbols of the expression evaluator's C++ entry points.
//
// Widths follow the exported interface: a "long" of the interface is 32 bits.
// The evaluator's records are opaque here; the command language only hands
// them back to the evaluator.
#pragma once

#include "core/api/asm.h"
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/api/load.h"
#include "core/api/qdb.h"
#include "core/api/srcinfo.h"
#include "platform/module/cpp_entry_point.h"

#include <cstdint>
#include <string_view>

namespace qel::targetgui {

struct SymbolNode;  // the evaluator's Symbol_Node_tag
struct Answer;      // the evaluator's ANSWER_tag

namespace sig {
using CEXP_Get_UpDown_Addr = int (*)(std::uint32_t* address, std::uint32_t* frame);
using CEXP_Delete_Symbol_Node = void (*)(SymbolNode* chain);
using CEXP_Get_Symbol_Node = std::int32_t (*)(const char* text, SymbolNode** chain);
using CEXP_Set_UpDown_Addr = void (*)(std::uint32_t address, std::uint32_t frame);
using CEXP_Clear_UpDown_Addr = void (*)();
using CEXP_Set_Disp_String = void (*)(std::int32_t flag);
using CEXP_Get_Disp_String = std::int32_t (*)();
using CEXP_Gen_Tree = Answer* (*)(SymbolNode* chain, std::uint32_t address);
using CEXP_Set_Scope = std::int32_t (*)(std::uint32_t address);
// The radix travels as the evaluator's enumeration, an int.
using CEXP_Print_Watch_DATA_SCRI = std::int32_t (*)(Answer* answer, char* text1, char* text2,
                                                    char* text3, int radix);
using EXP_ASM_Eval = int (*)(const char* text, int radix, int symbolFirst, std::int32_t* value);
using EXP_Change_RADIX = std::int32_t (*)(std::int32_t radix);
}  // namespace sig

inline constexpr module::CppEntryPoint kCEXP_Delete_Symbol_Node{
    "CEXP_Delete_Symbol_Node(Symbol_Node_tag*)", "_Z23CEXP_Delete_Symbol_NodeP15Symbol_Node_tag"};
inline constexpr module::CppEntryPoint kCEXP_Get_Symbol_Node{
    "CEXP_Get_Symbol_Node(char const*, Symbol_Node_tag**)",
    "_Z20CEXP_Get_Symbol_NodePKcPP15Symbol_Node_tag"};
inline constexpr module::CppEntryPoint kCEXP_Set_UpDown_Addr{
    "CEXP_Set_UpDown_Addr(unsigned int, unsigned int)", "_Z20CEXP_Set_UpDown_Addrjj"};
inline constexpr module::CppEntryPoint kCEXP_Clear_UpDown_Addr{"CEXP_Clear_UpDown_Addr()",
                                                               "_Z22CEXP_Clear_UpDown_Addrv"};
inline constexpr module::CppEntryPoint kCEXP_Set_Disp_String{"CEXP_Set_Disp_String(int)",
                                                             "_Z20CEXP_Set_Disp_Stringi"};
inline constexpr module::CppEntryPoint kCEXP_Get_Disp_String{"CEXP_Get_Disp_String()",
                                                             "_Z20CEXP_Get_Disp_Stringv"};
inline constexpr module::CppEntryPoint kCEXP_Gen_Tree{"CEXP_Gen_Tree(Symbol_Node_tag*, unsigned int)",
                                                      "_Z13CEXP_Gen_TreeP15Symbol_Node_tagj"};
inline constexpr module::CppEntryPoint kCEXP_Print_Watch_DATA_SCRI{
    "CEXP_Print_Watch_DATA_SCRI(ANSWER_tag*, char*, char*, char*, Radix)",
    "_Z26CEXP_Print_Watch_DATA_SCRIP10ANSWER_tagPcS1_S1_5Radix"};

// The name printer's entry as the database's header lists it.
constexpr module::CppEntryPoint findCppDbEntryPoint(std::string_view declaration) {
    for (const auto& entry : kCppDbEntryPoints) {
        if (std::string_view(entry.declaration) == declaration) return entry;
    }
    return {nullptr, nullptr};
}
inline constexpr module::CppEntryPoint kMangleDemangle =
    findCppDbEntryPoint("Mangle::demangle(CVFunction const*)");
static_assert(kMangleDemangle.symbol != nullptr &&
              std::string_view(kMangleDemangle.symbol) == "_ZN6Mangle8demangleEPK10CVFunction",
              "the binding table looks the name printer up under this symbol");

}  // namespace qel::targetgui
