// The automation object's 85 methods in slot order (7-91, behind the three
// lifetime and four dispatch operations): name, parameters in order, and
// whether the gate shuts the method off. The core reaches FireEvent by its
// slot, so the order is an interface between deliverables.
#pragma once

#include "host/frame/automation/automation_value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::host::automation {

// One parameter of a method. A null name marks an unused place in a row, so a real parameter must
// have a name even when it is just "p1".
struct MethodParam {
    const char* name = nullptr;
    ParamKind kind = ParamKind::Int;
};

// Set by the longest row, Get_rtt_data_separate, which fills all 18 places with its 17 parameters
// and ret. A row with more would not compile until this is raised.
inline constexpr std::size_t kMaxParams = 18;

// One method as the table describes it. The object's invoke reads the row to check a client's
// inputs, to place them among the parameters and to decide whether the gate applies.
struct MethodRow {
    // Repeats what the row's position already says, so that slotsInOrder can compare the two at
    // compile time.
    std::int32_t slot;
    const char* name;
    // Holds inputs, outputs and ret together in declared order. Places a row leaves out get the
    // default null name, which ends the list.
    std::array<MethodParam, kMaxParams> params;
    // When true, invoke answers kSFalse without running the handler while the gate is closed.
    // UnLock has false here, so its handler is still reached after a Lock has shut the gate.
    bool gated;

    // Counts the places before the first null name: 1 for Go_exe, 3 for Get_reg. The bound is
    // tested before the name because a row with all 18 places filled has no null name to stop at,
    // and params[18] would lie past the end.
    constexpr std::size_t paramCount() const {
        std::size_t n = 0;
        while (n < kMaxParams && params[n].name) ++n;
        return n;
    }
};

// Both limits are inclusive: 91 - 7 + 1 gives the 85 rows of the table. A method added at the end
// needs the last slot, the array size and the table changed together.
inline constexpr std::int32_t kFirstSlot = 7;
inline constexpr std::int32_t kLastSlot = 91;

namespace kinds {
// Short names that keep each table row readable. They sit in a namespace of their own, and the
// table's initializer alone pulls them in, so single letters do not spread to every file that
// includes this header.
inline constexpr ParamKind I = ParamKind::Int;
inline constexpr ParamKind O = ParamKind::IntOut;
inline constexpr ParamKind IO = ParamKind::IntInOut;
inline constexpr ParamKind T = ParamKind::Text;
inline constexpr ParamKind TO = ParamKind::TextOut;
inline constexpr ParamKind A = ParamKind::Ints;
inline constexpr ParamKind AO = ParamKind::IntsOut;
inline constexpr ParamKind B = ParamKind::Bytes;
inline constexpr ParamKind BO = ParamKind::BytesOut;
inline constexpr ParamKind D = ParamKind::RealOut;
inline constexpr ParamKind R = ParamKind::Ret;
}  // namespace kinds

// clang-format off
inline constexpr std::array<MethodRow, 85> kMethodTable = [] {
    using namespace kinds;
    // The doubled braces are needed because std::array wraps a plain array: one pair for the
    // object, one for its elements, here and again in each row's parameter list. Too many rows
    // fail to compile; with too few, the remaining rows are zero-filled with slot 0, which the
    // slot check below then catches.
    return std::array<MethodRow, 85>{{
        {7, "Go_exe", {{{"ret", R}}}, true},
        {8, "Gb_exe", {{{"ret", R}}}, true},
        {9, "Stop_exe", {{{"ret", R}}}, true},
        {10, "Reset", {{{"ret", R}}}, true},
        {11, "Step_exe", {{{"ret", R}}}, true},
        {12, "Over_exe", {{{"ret", R}}}, true},
        {13, "SrcStep_exe", {{{"ret", R}}}, true},
        {14, "SrcOver_exe", {{{"ret", R}}}, true},
        {15, "Return_exe", {{{"ret", R}}}, true},
        {16, "Check_run", {{{"state", O}, {"ret", R}}}, true},
        {17, "Wait_run", {{{"ret", R}}}, true},
        {18, "Get_reg", {{{"register", I}, {"value", O}, {"ret", R}}}, true},
        {19, "Put_reg", {{{"register", I}, {"value", I}, {"ret", R}}}, true},
        {20, "Get_PC", {{{"pc", O}, {"ret", R}}}, true},
        {21, "Put_PC", {{{"pc", I}, {"ret", R}}}, true},
        {22, "Get_Mem", {{{"address", I}, {"unit", I}, {"value", O}, {"ret", R}}}, true},
        {23, "Get_Mem_Array", {{{"address", I}, {"count", I}, {"unit", I}, {"values", AO}, {"ret", R}}}, true},
        {24, "Put_Mem", {{{"address", I}, {"unit", I}, {"value", I}, {"ret", R}}}, true},
        {25, "Put_Mem_Array", {{{"address", I}, {"count", I}, {"unit", I}, {"values", A}, {"ret", R}}}, true},
        {26, "Fill", {{{"address", I}, {"count", I}, {"unit", I}, {"value", I}, {"ret", R}}}, true},
        {27, "Move", {{{"source", I}, {"count", I}, {"destination", I}, {"unit", I}, {"ret", R}}}, true},
        {28, "Get_Bit", {{{"address", I}, {"bit", I}, {"value", O}, {"ret", R}}}, true},
        {29, "Set_Bit", {{{"address", I}, {"bit", I}, {"ret", R}}}, true},
        {30, "Clear_Bit", {{{"address", I}, {"bit", I}, {"ret", R}}}, true},
        {31, "Get_rram_area", {{{"base", O}, {"ret", R}}}, true},
        {32, "Set_rram_area", {{{"base", I}, {"ret", R}}}, true},
        {33, "Get_rram", {{{"address", I}, {"count", I}, {"data", AO}, {"attributes", AO}, {"ret", R}}}, true},
        {34, "Clear_rram", {{{"ret", R}}}, true},
        {35, "Set_BP", {{{"address", I}, {"ret", R}}}, true},
        {36, "Get_BP", {{{"address", O}, {"state", O}, {"mode", I}, {"ret", R}}}, true},
        {37, "Reset_BP", {{{"address", I}, {"ret", R}}}, true},
        {38, "All_Reset_BP", {{{"ret", R}}}, true},
        {39, "Disable_BP", {{{"address", I}, {"ret", R}}}, true},
        {40, "All_Disable_BP", {{{"ret", R}}}, true},
        {41, "All_Enable_BP", {{{"ret", R}}}, true},
        {42, "Search_BP", {{{"address", I}, {"state", O}, {"ret", R}}}, true},
        {43, "Get_rtt_area", {{{"first", O}, {"last", O}, {"ret", R}}}, true},
        {44, "Get_rtt_dasm", {{{"cycle", IO}, {"second", O}, {"text", TO}, {"fifth", O}, {"ret", R}}}, true},
        {45, "Get_rtt_bus", {{{"cycle", I}, {"first", O}, {"text", TO}, {"ret", R}}}, true},
        {46, "Get_rtt_data", {{{"p1", I}, {"p2", I}, {"p3", I}, {"p4", I}, {"p5", I}, {"p6", I}, {"p7", I},
                               {"p8", I}, {"p9", I}, {"p10", I}, {"p11", I}, {"p12", I}, {"p13", I}}}, false},
        {47, "Check_rtt_isfetch", {{{"cycle", I}, {"a", O}, {"b", O}, {"c", O}, {"ret", R}}}, true},
        {48, "Rtt_Clear", {{{"ret", R}}}, true},
        {49, "Get_cv_data", {{{"start", I}, {"end", I}, {"first", O}, {"last", O}, {"bits", AO}, {"ret", R}}}, true},
        {50, "Get_cv_base", {{{"base", O}, {"ret", R}}}, true},
        {51, "Set_cv_base", {{{"base", I}, {"ret", R}}}, true},
        {52, "Clear_cv_data", {{{"ret", R}}}, true},
        {53, "StorSym", {{{"name", T}, {"value", I}, {"ret", R}}}, true},
        {54, "StorLabel", {{{"name", T}, {"value", I}, {"ret", R}}}, true},
        {55, "StorBit", {{{"name", T}, {"x", I}, {"y", I}, {"ret", R}}}, true},
        {56, "ValToSym", {{{"kind", I}, {"value", I}, {"name", TO}, {"ret", R}}}, true},
        {57, "SymToVal", {{{"kind", I}, {"name", T}, {"value", O}, {"ret", R}}}, true},
        {58, "ValToBit", {{{"x", I}, {"y", I}, {"name", TO}, {"ret", R}}}, true},
        {59, "BitToVal", {{{"name", T}, {"x", O}, {"y", O}, {"ret", R}}}, true},
        {60, "AddrToLine", {{{"address", I}, {"line", O}, {"file", TO}, {"ret", R}}}, true},
        {61, "LineToAddr", {{{"file", T}, {"line", I}, {"address", O}, {"ret", R}}}, true},
        {62, "ShowFile", {{{"file", T}, {"line", I}, {"value", I}, {"ret", R}}}, true},
        {63, "GetNowSrc", {{{"file", TO}, {"ret", R}}}, true},
        {64, "SetObjScope", {{{"name", T}, {"ret", R}}}, true},
        {65, "SetAddrScope", {{{"address", I}, {"ret", R}}}, true},
        {66, "AddrToObj", {{{"address", I}, {"name", TO}, {"ret", R}}}, true},
        {67, "SendBlock", {{{"data", B}, {"length", I}, {"ret", R}}}, true},
        {68, "ReceiveBlock", {{{"data", BO}, {"count", I}, {"ret", R}}}, true},
        {69, "Get_mcu_info", {{{"code", I}, {"value", O}}}, true},
        {70, "Get_service_info", {{{"code", I}, {"value", O}}}, true},
        {71, "Eval", {{{"expression", T}, {"radix", I}, {"mode", I}, {"value", O}, {"ret", R}}}, true},
        {72, "LoadFile", {{{"file", T}, {"kind", I}, {"ret", R}}}, true},
        {73, "FireEvent", {{{"code", I}}}, false},
        {74, "Happen", {{{"code", I}}}, true},
        {75, "DispErrMsg", {{{"ret", R}}}, true},
        {76, "Lock", {{{"ret", R}}}, false},
        {77, "UnLock", {{{"ret", R}}}, false},
        {78, "RequestMode", {{{"mode", I}, {"result", O}}}, true},
        {79, "Puts", {{{"text", T}, {"spare", O}}}, false},
        {80, "Cmd_parse", {{{"command", T}, {"ret", R}}}, false},
        {81, "Get_mcu_info2", {{{"code", I}, {"value", O}, {"ret", R}}}, true},
        {82, "Get_service_info2", {{{"code", I}, {"value", O}, {"ret", R}}}, true},
        {83, "Happen2", {{{"code", I}, {"result", O}}}, true},
        {84, "Get_rtt_data_separate", {{{"cycle", I}, {"p2", O}, {"p3", O}, {"p4", O}, {"p5", O}, {"time", D},
                                        {"hours", O}, {"minutes", O}, {"seconds", O}, {"milliseconds", O},
                                        {"microseconds", O}, {"nanoseconds", O}, {"p13", O}, {"p14", O},
                                        {"p15", O}, {"p16", O}, {"p17", O}, {"ret", R}}}, false},
        {85, "Get_multi_rram_area", {{{"p1", I}, {"p2", O}, {"ret", R}}}, true},
        {86, "Set_multi_rram_area", {{{"p1", I}, {"p2", I}, {"ret", R}}}, true},
        {87, "Clear_multi_rram", {{{"p1", I}, {"ret", R}}}, true},
        {88, "Get_cv_base_cnt", {{{"p1", O}, {"ret", R}}}, true},
        {89, "Clear_cv_data2", {{{"p1", I}, {"ret", R}}}, true},
        {90, "Get_cv_base_all", {{{"p1", AO}, {"ret", R}}}, true},
        {91, "Get_cv_base_n", {{{"p1", I}, {"p2", O}, {"ret", R}}}, true},
    }};
}();
// clang-format on

constexpr bool slotsInOrder() {
    // Row 0 must carry slot 7 and row 84 slot 91. Swapped, repeated or skipped slots all show up
    // as a mismatch at the first row affected.
    for (std::size_t i = 0; i < kMethodTable.size(); ++i) {
        if (kMethodTable[i].slot != kFirstSlot + std::int32_t(i)) return false;
    }
    return true;
}
// This is what lets methodBySlot index the table by subtraction instead of searching it: an edit
// that breaks the order stops the build rather than sending calls to the wrong method.
static_assert(slotsInOrder(), "every slot from 7 to 91 once, in order");

// Finds a row by position: slot 73 gives index 66, the FireEvent row. Any slot outside the table
// gives null, which callers must test for.
constexpr const MethodRow* methodBySlot(std::int32_t slot) {
    // Must come before the subtraction below: slot 6 would give -1, which turns into a huge index
    // once converted to size_t.
    if (slot < kFirstSlot || slot > kLastSlot) return nullptr;
    return &kMethodTable[std::size_t(slot - kFirstSlot)];
}

// Searches the rows in order and compares whole names, case included: "go_exe" finds nothing, and
// "Get_mcu_info" does not match the Get_mcu_info2 row. The pointer returned leads into the
// constant table, so it stays valid and nobody has to free it.
constexpr const MethodRow* methodByName(std::string_view name) {
    for (const auto& row : kMethodTable) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace qel::host::automation
