// Software-breakpoint exports and the answers of break kinds these targets lack.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"

using qel::core::control::BreakpointTable;
using qel::core::control::targetControl;

namespace {
// Looks the table up on each call, so no reference to it is kept between exports.
BreakpointTable& table() { return targetControl().breakpoints(); }
}  // namespace

extern "C" {

int IN1_Set_BP(std::uint32_t address) { return table().set(address); }
int IN1_Reset_BP(std::uint32_t address) { return table().reset(address); }
int IN1_All_Reset_BP() { return table().resetAll(); }
int IN1_Disable_BP(std::uint32_t address) { return table().disable(address); }
int IN1_All_Disable_BP() { return table().disableAll(); }
int IN1_All_Enable_BP() { return table().enableAll(); }

// The state goes through a local, so the caller's variable is untouched when the search fails, and
// a null pointer just asks whether the entry exists.
int IN1_Search_BP(std::uint32_t address, std::int32_t* state) {
    std::int32_t value = 0;
    if (!table().search(address, value)) return 0;
    if (state) *state = value;
    return 1;
}

// Steps through the table as the mode directs; both outputs are written only when an entry was
// found, and either may be null.
int IN1_Get_BP(std::uint32_t* address, std::int32_t* state, std::int32_t mode) {
    std::uint32_t a = 0;
    std::int32_t s = 0;
    if (!table().next(a, s, mode)) return 0;
    if (address) *address = a;
    if (state) *state = s;
    return 1;
}

int IN1_IsBP(std::uint32_t address) { return table().isSet(address) ? 1 : 0; }

int IN1_IsADIBP(std::uint32_t) { return 0; }

// Gives the mark for one address as a string literal, which the caller must not free. While a load
// is running the answer is a blank and the table is not asked.
const char* IN1_GetStrBP(std::uint32_t address) {
    if (LOAD_IsLoading() != 0) return " ";
    return table().isSet(address) ? "B" : "-";
}

int IN1_Reset_BP_Tbl(std::uint32_t first, std::uint32_t last) { return table().dropRange(first, last); }
int IN1_Set_BP_Pass(std::uint32_t address, std::uint32_t count) { return table().setPass(address, count); }

int IN1_Get_BP_Pass(std::uint32_t address, std::uint32_t* count) {
    std::uint32_t value = 0;
    if (!table().getPass(address, value)) return 0;
    if (count) *count = value;
    return 1;
}

std::int32_t IN1_Set_BP_MaxCount(std::int32_t limit) { return table().setLimit(limit); }

// The address is ignored; only the value 1 from serviceInfo() turns the answer into 0.
int IN1_Set_YB(std::uint32_t) { return targetControl().serviceInfo(1009) == 1 ? 0 : 1; }

namespace {
// The shared answer of the address-interrupt exports: 0 when serviceInfo() gives 1, otherwise 1.
// No error is raised for the 0.
int addressInterruptBreak() { return targetControl().serviceInfo(1033) == 1 ? 0 : 1; }
}  // namespace

int IN1_Set_ADIB(std::uint32_t) { return addressInterruptBreak(); }
int IN1_Reset_ADIB(std::uint32_t) { return addressInterruptBreak(); }

int IN1_Search_ADIB(std::uint32_t, std::uint32_t* kind) {
    // Written before the answer is known, so the caller gets 0 here even when the call returns 0.
    if (kind) *kind = 0;
    return addressInterruptBreak();
}
int IN1_All_Disable_ADIBP() { return addressInterruptBreak(); }

// No target here has hardware breaks: the event and the address are asked
// of the second layer, which refuses them.
int IN1_Set_Hbreak(std::uint32_t /*event*/, std::uint32_t /*address*/) {
    auto& t = targetControl();
    // The tests run in this order, and poll() is called only if the first two hold. Any failed
    // test leads to the second layer, which raises kNotSupported and returns 0.
    if (t.highFunction() && t.serviceInfo(1017) == 0 && t.run().poll() == qel::core::control::kRunning) return 1;
    return IN2_Set_Hbreak();
}

int IN1_Check_Hbreak(std::uint32_t) { return IN2_Check_Hbreak(); }

}
