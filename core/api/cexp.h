// The C expression evaluator: the parsed form of an expression, the result
// record of an evaluation, the selected call frame and the RAM-monitor copy.
#pragma once

#include "platform/module/cpp_entry_point.h"
#include "platform/portable_types.h"

#include <cstdint>

class CVFunction;
class CVType;
class CVVariable;

// One node of a parsed expression, in postfix order (operands before their
// operator). The first node is the chain's handle; the caller owns the chain
// and frees it with CEXP_Delete_Symbol_Node.
struct Symbol_Node_tag {
    Symbol_Node_tag* next;
    Symbol_Node_tag* previous;
    std::int32_t kind;
    // By kind: an integer constant's value, a count, a double's low word,
    // or (identifier, type name, string, scope) an owned, zero-ended text.
    // The word is pointer-wide so that a text fits it on this platform.
    union {
        std::uint32_t value;
        char* text;
    };
    std::uint32_t value_high;  // a floating constant's high word
};

// The one result record of the evaluator; the next evaluation overwrites it.
// The records it points to belong to the debugging-information database.
struct ANSWER_tag {
    std::int32_t kind;
    std::uint32_t address;
    std::uint32_t value;
    std::uint32_t value_high;
    const CVVariable* variable;
    const CVType* type;
    const CVFunction* function;
    const CVVariable* member;
    std::uint8_t is_reference;
    std::int32_t in_memory;
};

// The display base of the print functions: 0 hexadecimal, 1 binary, any
// other value decimal.
enum Radix : std::int32_t { RADIX_HEX = 0, RADIX_BIN = 1, RADIX_DEC = 2 };

extern "C" {
// Makes the scope holding the address the evaluator's scope; 1, or 0 when no
// scope holds it.
QEL_EXPORT std::int32_t CEXP_Set_Scope(std::uint32_t address);
// 1 and the selected frame's code address and frame base; 0 and two zeros
// when no frame is selected.
QEL_EXPORT std::int32_t CEXP_Get_UpDown_Addr(std::uint32_t* address, std::uint32_t* frameBase);
// Parses, evaluates at the selected frame (else the program counter) and
// frees; 1 with the value, or 1 with error 6403 after an assignment; 0 on
// failure with the error set.
QEL_EXPORT std::int32_t CEXP_Eval(const char* text, std::uint32_t* value);
// Switch the target access to the RAM-monitor copy and back.
QEL_EXPORT void cexp_set_RRAM_MODE();
QEL_EXPORT void cexp_reset_RRAM_MODE();
}

QEL_EXPORT std::int32_t CEXP_Get_Symbol_Node(const char* text, Symbol_Node_tag** chain);
QEL_EXPORT void CEXP_Delete_Symbol_Node(Symbol_Node_tag* chain);
QEL_EXPORT void CEXP_Set_UpDown_Addr(std::uint32_t address, std::uint32_t frameBase);
QEL_EXPORT void CEXP_Clear_UpDown_Addr();
QEL_EXPORT void CEXP_Get_RRAM();
QEL_EXPORT void CEXP_Clear_rram();
QEL_EXPORT ANSWER_tag* CEXP_Gen_Tree(Symbol_Node_tag* chain, std::uint32_t scopeAddress);
QEL_EXPORT ANSWER_tag* CEXP_Gen_TreeWithMode(Symbol_Node_tag* chain, int mode,
                                             std::uint32_t scopeAddress);
// Null also when the value needed anything outside the RAM-monitor window.
QEL_EXPORT ANSWER_tag* CEXP_Gen_Tree_RRAM(Symbol_Node_tag* chain, int mode,
                                          std::uint32_t scopeAddress);
QEL_EXPORT void CEXP_Destractor();
// The type, value and detail texts of an answer: the watch form (windows;
// detail 10,240 characters), the script form (print command, scripts; decimal
// with hexadecimal, member listing; detail 16,384) and the watch form on the
// RAM-monitor copy (0 when a byte lay outside the window). Type and value
// texts hold 1024 characters.
QEL_EXPORT std::int32_t CEXP_Print_Watch_DATA_QDB(ANSWER_tag* answer, char* type, char* value,
                                                  char* detail, Radix radix);
QEL_EXPORT std::int32_t CEXP_Print_Watch_DATA_SCRI(ANSWER_tag* answer, char* type, char* value,
                                                   char* detail, Radix radix);
QEL_EXPORT std::int32_t CEXP_Print_Watch_DATA_QDB_RRAM(ANSWER_tag* answer, char* type,
                                                       char* value, char* detail, Radix radix,
                                                       std::int32_t* status);
// Only 1 makes pointers to char and char arrays also show their text.
QEL_EXPORT void CEXP_Set_Disp_String(std::int32_t flag);
QEL_EXPORT std::int32_t CEXP_Get_Disp_String();

// The mangled symbols of the exports that keep their C++ names, for the
// libraries that bind them by name.
inline constexpr qel::module::CppEntryPoint kCexpEntryPoints[] = {
    {"CEXP_Get_Symbol_Node(char const*, Symbol_Node_tag**)",
     "_Z20CEXP_Get_Symbol_NodePKcPP15Symbol_Node_tag"},
    {"CEXP_Delete_Symbol_Node(Symbol_Node_tag*)", "_Z23CEXP_Delete_Symbol_NodeP15Symbol_Node_tag"},
    {"CEXP_Set_UpDown_Addr(unsigned int, unsigned int)", "_Z20CEXP_Set_UpDown_Addrjj"},
    {"CEXP_Clear_UpDown_Addr()", "_Z22CEXP_Clear_UpDown_Addrv"},
    {"CEXP_Get_RRAM()", "_Z13CEXP_Get_RRAMv"},
    {"CEXP_Clear_rram()", "_Z15CEXP_Clear_rramv"},
    {"CEXP_Gen_Tree(Symbol_Node_tag*, unsigned int)", "_Z13CEXP_Gen_TreeP15Symbol_Node_tagj"},
    {"CEXP_Gen_TreeWithMode(Symbol_Node_tag*, int, unsigned int)",
     "_Z21CEXP_Gen_TreeWithModeP15Symbol_Node_tagij"},
    {"CEXP_Gen_Tree_RRAM(Symbol_Node_tag*, int, unsigned int)",
     "_Z18CEXP_Gen_Tree_RRAMP15Symbol_Node_tagij"},
    {"CEXP_Destractor()", "_Z15CEXP_Destractorv"},
    {"CEXP_Print_Watch_DATA_QDB(ANSWER_tag*, char*, char*, char*, Radix)",
     "_Z25CEXP_Print_Watch_DATA_QDBP10ANSWER_tagPcS1_S1_5Radix"},
    {"CEXP_Print_Watch_DATA_SCRI(ANSWER_tag*, char*, char*, char*, Radix)",
     "_Z26CEXP_Print_Watch_DATA_SCRIP10ANSWER_tagPcS1_S1_5Radix"},
    {"CEXP_Print_Watch_DATA_QDB_RRAM(ANSWER_tag*, char*, char*, char*, Radix, int*)",
     "_Z30CEXP_Print_Watch_DATA_QDB_RRAMP10ANSWER_tagPcS1_S1_5RadixPi"},
    {"CEXP_Set_Disp_String(int)", "_Z20CEXP_Set_Disp_Stringi"},
    {"CEXP_Get_Disp_String()", "_Z20CEXP_Get_Disp_Stringv"},
};
