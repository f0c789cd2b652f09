// The core library with stand-ins for the entry points the command language
// binds that the core does not export yet: the expression front end reads
// plain numbers, and the call-frame selection is remembered. Everything else
// is the real core, which this library depends on, so a look-up through this
// library's handle finds the core's own entry points after these.
//
// Once the core exports every bound name, this library goes and the
// transcripts run against the core alone.
#include "core/api/err.h"

#include <cstdint>
#include <cstdlib>

struct Symbol_Node_tag;
struct ANSWER_tag;
enum Radix : int {};

namespace {
std::int32_t defaultRadix = 16;
std::uint32_t frameAddress = 0;
std::uint32_t frameBase = 0;
bool frameSelected = false;

int evaluate(const char* text, int radix, std::uint32_t* value) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(text ? text : "", &end, radix ? radix : defaultRadix);
    if (!text || !*text || *end) {
        // "Description of expression is illegal."
        ERR_SetErrID(26004);
        return 0;
    }
    *value = static_cast<std::uint32_t>(number);
    return 1;
}
}  // namespace

#define QEL_STAND_IN extern "C" __attribute__((visibility("default")))

QEL_STAND_IN int EXP_Eval(const char* text, int radix, int, std::uint32_t* value) {
    return evaluate(text, radix, value);
}
QEL_STAND_IN int EXP_ASM_Eval(const char* text, int radix, int, std::int32_t* value) {
    std::uint32_t result = 0;
    const int ok = evaluate(text, radix, &result);
    *value = static_cast<std::int32_t>(result);
    return ok;
}
QEL_STAND_IN std::int32_t EXP_Change_RADIX(std::int32_t radix) {
    if (radix) defaultRadix = radix;
    return defaultRadix;
}
QEL_STAND_IN int CEXP_Get_UpDown_Addr(std::uint32_t* address, std::uint32_t* base) {
    *address = frameSelected ? frameAddress : 0;
    *base = frameSelected ? frameBase : 0;
    return frameSelected ? 1 : 0;
}

__attribute__((visibility("default"))) void CEXP_Set_UpDown_Addr(std::uint32_t address, std::uint32_t base) {
    frameAddress = address;
    frameBase = base;
    frameSelected = true;
}
__attribute__((visibility("default"))) void CEXP_Clear_UpDown_Addr() { frameSelected = false; }
__attribute__((visibility("default"))) void CEXP_Delete_Symbol_Node(Symbol_Node_tag*) {}
__attribute__((visibility("default"))) std::int32_t CEXP_Get_Symbol_Node(const char*, Symbol_Node_tag**) {
    ERR_SetErrID(26004);
    return 0;
}
__attribute__((visibility("default"))) void CEXP_Set_Disp_String(std::int32_t) {}
__attribute__((visibility("default"))) std::int32_t CEXP_Get_Disp_String() { return 0; }
__attribute__((visibility("default"))) ANSWER_tag* CEXP_Gen_Tree(Symbol_Node_tag*, std::uint32_t) {
    return nullptr;
}
__attribute__((visibility("default"))) std::int32_t CEXP_Print_Watch_DATA_SCRI(ANSWER_tag*, char*, char*,
                                                                               char*, Radix) {
    return 0;
}
