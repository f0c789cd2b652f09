// The methods whose call holds the target for a moment only: reads of its
// memory, registers, break points, trace and coverage, the symbol and line
// look-ups, an expression's value, and one value written. The rest run the
// target, load, move blocks, run a command line or wait, and are work that
// the tool bar shows.
#pragma once

#include "host/frame/automation/automation_method_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qel::host::automation {

inline constexpr std::array<std::string_view, 40> kBriefMethods = {
    "Check_run",       "Get_reg",          "Put_reg",           "Get_PC",
    "Put_PC",          "Get_Mem",          "Get_Mem_Array",     "Put_Mem",
    "Get_Bit",         "Set_Bit",          "Clear_Bit",         "Get_rram_area",
    "Get_rram",        "Get_BP",           "Search_BP",         "Get_rtt_area",
    "Get_rtt_dasm",    "Get_rtt_bus",      "Get_rtt_data",      "Check_rtt_isfetch",
    "Get_cv_data",     "Get_cv_base",      "ValToSym",          "SymToVal",
    "ValToBit",        "BitToVal",         "AddrToLine",        "LineToAddr",
    "GetNowSrc",       "AddrToObj",        "Get_mcu_info",      "Get_service_info",
    "Eval",            "Get_mcu_info2",    "Get_service_info2", "Get_rtt_data_separate",
    "Get_multi_rram_area", "Get_cv_base_cnt", "Get_cv_base_all", "Get_cv_base_n",
};

// Each a method of the table: a name misspelt here would leave its calls shown.
static_assert(std::all_of(kBriefMethods.begin(), kBriefMethods.end(), [](std::string_view brief) {
    return std::any_of(kMethodTable.begin(), kMethodTable.end(),
                       [brief](const MethodRow& row) { return brief == row.name; });
}));

constexpr bool isBriefMethod(std::string_view name) {
    return std::find(kBriefMethods.begin(), kBriefMethods.end(), name) != kBriefMethods.end();
}

}  // namespace qel::host::automation
