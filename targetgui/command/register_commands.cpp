/*
 * Shows all registers, shows one, or changes one and shows it again. cmdRegister picks by argument
 * count: listAll fetches the whole set in one call and prints it in a fixed layout, while showOne
 * asks the core for a single register. FLG is printed as text from flagText in both.
 */
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/flag_text.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kRegisterCount = 36;
constexpr std::int32_t kFlg = 18;

// Hexadecimal digits a register is shown with when it is named alone.
int registerDigits(std::int32_t number) {
    if ((number >= 0 && number <= 3) || (number >= 8 && number <= 11) || number == 18 ||
        number == 21 || (number >= 26 && number <= 29)) {
        return 4;
    }
    // For these two the width depends on the occasion: showOne keeps 2 digits after a change but
    // widens them to 6 when the register is just named, so 0x12 reads 12 or 000012.
    if (number == 24 || number == 25) return 2;
    return 6;
}

unsigned long v(const std::array<std::uint32_t, kRegisterCount>& r, int n) {
    return static_cast<unsigned long>(r[static_cast<std::size_t>(n)]);
}

// The array is indexed by the same register numbers showOne uses, so each label must stay paired
// with its number. Four-digit registers carry extra spaces to keep the columns aligned.
int listAll() {
    std::array<std::uint32_t, kRegisterCount> r{};
    if (!core().IN1_Get_all_reg(r.data())) return 0;
    SCRI_Printf("     PC: %06lX\n", v(r, 19));
    SCRI_Printf("     0R0: %04lX       0R1: %04lX       0R2: %04lX       0R3: %04lX\n", v(r, 0),
                v(r, 1), v(r, 2), v(r, 3));
    SCRI_Printf("     0A0: %06lX     0A1: %06lX     0FB: %06lX     0SB: %06lX\n", v(r, 4), v(r, 5),
                v(r, 6), v(r, 7));
    SCRI_Printf("     1R0: %04lX       1R1: %04lX       1R2: %04lX       1R3: %04lX\n", v(r, 8),
                v(r, 9), v(r, 10), v(r, 11));
    SCRI_Printf("     1A0: %06lX     1A1: %06lX     1FB: %06lX     1SB: %06lX\n", v(r, 12),
                v(r, 13), v(r, 14), v(r, 15));
    SCRI_Printf("     USP: %06lX     ISP: %06lX     FLG: %s\n", v(r, 16), v(r, 17),
                flagText(r[kFlg]).c_str());
    SCRI_Printf("     INTB: %06lX\n", v(r, 20));
    SCRI_Printf("     SVF: %04lX       SVP: %06lX     VCT: %06lX\n", v(r, 21), v(r, 22), v(r, 23));
    SCRI_Printf("     DMD0: %04lX      DMD1: %04lX      DCT0: %04lX      DCT1: %04lX\n", v(r, 24),
                v(r, 25), v(r, 26), v(r, 27));
    SCRI_Printf("     DRC0: %04lX      DRC1: %04lX      DMA0: %06lX    DMA1: %06lX\n", v(r, 28),
                v(r, 29), v(r, 30), v(r, 31));
    SCRI_Printf("     DSA0: %06lX    DSA1: %06lX    DRA0: %06lX    DRA1: %06lX\n", v(r, 32),
                v(r, 33), v(r, 34), v(r, 35));
    return 1;
}

// Named alone a register shows four or six digits; after a change it shows
// its own width, so DMD0 reads back as two.
int showOne(std::int32_t number, bool afterChange) {
    const char* name = nullptr;
    std::uint32_t value = 0;
    std::int32_t width = 0;
    if (!core().IN1_Get_reg(number, &name, &value, &width)) return 0;
    if (!name) name = "";
    if (number == kFlg) {
        SCRI_Printf("%s: %s\n", name, flagText(value).c_str());
        return 1;
    }
    int digits = registerDigits(number);
    if (!afterChange && digits == 2) digits = 6;
    // The digit count is a minimum, so a larger value is still printed in full.
    SCRI_Printf("%s: %0*lX\n", name, digits, static_cast<unsigned long>(value));
    return 1;
}

}  // namespace

int cmdRegister(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 0, 2)) return 0;
    if (args.argc() == 1) return listAll();
    std::int32_t number = 0;
    if (args.argc() == 2) {
        // The name is upper-cased in place in the argument's own buffer; the cast matters because
        // toupper on a negative char is undefined.
        for (char* c = args.at(1); *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        if (!core().IN1_Str_to_reg_no(args[1], &number)) return 0;
        return showOne(number, false);
    }
    if (!runPermitted(args)) return 0;
    if (!core().IN1_Str_to_reg_no(args[1], &number)) return 0;
    std::uint32_t value = 0;
    if (!core().EXP_Eval(args[2], 0, 0, &value)) return 0;
    // The expression is evaluated before this write, so a bad one leaves the register unchanged.
    // showOne then reads the register back from the core rather than echoing the typed value.
    if (!core().IN1_Put_reg(number, static_cast<std::int32_t>(value))) return 0;
    return showOne(number, true);
}

}  // namespace qel::targetgui
