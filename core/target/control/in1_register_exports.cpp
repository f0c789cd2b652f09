// Register, MCU-constant and service-information exports.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/error_state.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace qel::core::control;

namespace {

// Longest suffix text without its closing zero. IN1_Set_Suffix cuts longer texts to this length
// and IN1_Get_Suffix copies no more than this, so a caller's buffer of 132 bytes holds any answer.
constexpr std::size_t kSuffixChars = 131;

// Kinds 293 to 295 map to the indexes 0 to 2, so 294 gives 1. Any other kind gives no index, which
// IN1_Get_Suffix answers with "*" and IN1_Set_Suffix refuses.
std::optional<std::size_t> suffixIndex(std::int32_t kind) {
    if (kind < 293 || kind > 295) return std::nullopt;
    return std::size_t(kind - 293);
}

// Names as zero-terminated texts for the pointers handed out.
const char* registerName(std::size_t number) {
    // Built once, on the first call, and kept for the life of the program, so a pointer handed to
    // a caller stays valid. The arrays start zero-filled and the copy adds no terminator of its
    // own: a name must stay below 20 characters to end in a zero.
    static const auto names = [] {
        std::array<std::array<char, 20>, kRegisterCount> out{};
        for (std::size_t i = 0; i < kRegisterCount; ++i)
            std::copy(kRegisters[i].name.begin(), kRegisters[i].name.end(), out[i].begin());
        return out;
    }();
    // The index is not checked here. IN1_Str_to_reg_no stays below kRegisterCount, and IN1_Get_reg
    // comes here only after the register read has accepted the number.
    return names[number].data();
}

}  // namespace

extern "C" {

// Each output pointer may be null when the caller does not want that part. On failure none of them
// is written.
int IN1_Get_reg(std::int32_t number, const char** name, std::uint32_t* value, std::int32_t* digits) {
    std::uint32_t v = 0;
    // This read has to come first: its success is what allows the number to index the name and
    // digit tables below.
    if (!targetControl().registers().get(number, v)) return 0;
    if (name) *name = registerName(std::size_t(number));
    if (value) *value = v;
    if (digits) *digits = kRegisters[std::size_t(number)].digits;
    return 1;
}

// The values are refreshed before they are copied, and a failed refresh leaves the caller's array
// as it was. The array needs room for the whole register set; with null the call only refreshes.
int IN1_Get_all_reg(std::uint32_t* values) {
    auto& registers = targetControl().registers();
    if (!registers.refresh()) return 0;
    if (values) std::copy(registers.values().begin(), registers.values().end(), values);
    return 1;
}

int IN1_Get_PC(std::uint32_t* pc) {
    std::uint32_t v = 0;
    if (!targetControl().registers().pc(v)) return 0;
    if (pc) *pc = v;
    return 1;
}

// Raises no event at this level, whereas IN1_Put_reg with kPcRegister raises kPcWritten.
int IN1_Put_PC(std::uint32_t address) { return targetControl().registers().putPc(address) ? 1 : 0; }

int IN1_Put_reg(std::int32_t number, std::int32_t value) {
    auto& t = targetControl();
    const auto result = t.registers().put(number, static_cast<std::uint32_t>(value));
    // A running target keeps its registers: nothing was written to report.
    if (result == TargetRegisters::PutResult::Running) return 0;
    // Reached for each result but Running, so the event also goes out for a result that then
    // returns 0. Listeners tell a moved program counter from other registers by the event kind.
    t.raise(number == kPcRegister ? event::kPcWritten : event::kRegisterWritten);
    return result == TargetRegisters::PutResult::Written ? 1 : 0;
}

// The comparison ignores case, so "usp" and "USP" find the same register, and the first match in
// table order wins. A null name ends in the same error as an unknown one, with the output left
// alone.
int IN1_Str_to_reg_no(const char* name, std::int32_t* number) {
    if (name) {
        for (std::size_t i = 0; i < kRegisterCount; ++i) {
            if (::strcasecmp(name, registerName(i)) == 0) {
                if (number) *number = std::int32_t(i);
                return 1;
            }
        }
    }
    qel::core::errorState().raise(err::kUnknownRegister);
    return 0;
}

// The count comes from kRegisterWindowRows, while the three row lookups below accept the fixed
// rows 0 to 3. A change in the number of rows has to be made in all of them.
std::int32_t IN1_Get_regtbl_num() { return std::int32_t(kRegisterWindowRows.size()); }

// The texts are literals that the caller must not free; a row outside 0 to 3 gives null. Their
// order has to match that of the menu texts and of windowRowNumber.
const char* IN1_Get_regtbl_name(std::int32_t row) {
    static constexpr const char* kNames[] = {"FB", "SB", "USP", "ISP"};
    return row >= 0 && row < 4 ? kNames[row] : nullptr;
}

const char* IN1_Get_regtbl_menu(std::int32_t row) {
    static constexpr const char* kMenus[] = {"&FB", "&SB", "&USP", "&ISP"};
    return row >= 0 && row < 4 ? kMenus[row] : nullptr;
}

// A bad row gives -1, which cannot be confused with register number 0. The check also keeps a
// negative row from becoming a huge index in the cast.
std::int32_t IN1_Get_regtbl_no(std::int32_t row) {
    if (row < 0 || row >= 4) return -1;
    return targetControl().registers().windowRowNumber(std::size_t(row));
}

std::int32_t IN1_Get_mcu_info(std::int32_t number) { return mcuConstant(number); }
std::int32_t IN1_Get_service_info(std::int32_t number) { return targetControl().serviceInfo(number); }

int IN1_Set_mcu_data(const std::int32_t* record) {
    if (!record) return 0;
    TargetRegisters::McuRecord copy{};
    // Reads as many words as McuRecord holds, whatever the caller supplied, so a shorter array
    // would be read past its end.
    std::copy_n(record, copy.size(), copy.begin());
    targetControl().registers().setMcu(copy);
    return 1;
}

int IN1_Put_mcu(const std::int32_t* record) {
    if (!record) return 0;
    TargetRegisters::McuRecord copy{};
    std::copy_n(record, copy.size(), copy.begin());
    // Unlike IN1_Set_mcu_data, which returns 1 for any record, this passes on whether putMcu
    // succeeded.
    return targetControl().registers().putMcu(copy) ? 1 : 0;
}

int IN1_Get_mcu(std::int32_t* record) {
    // Filled locally first, so a failed read leaves the caller's record untouched.
    TargetRegisters::McuRecord copy{};
    auto& registers = targetControl().registers();
    if (!registers.getMcu(copy)) return 0;
    if (record) std::copy(copy.begin(), copy.end(), record);
    return 1;
}

// Takes both bounds from words 4 and 5 of the record last sent. The end is also the return value,
// so a caller may pass null for both pointers.
std::uint32_t IN2_Get_ROM_Arear(std::uint32_t* start, std::uint32_t* end) {
    const auto& sent = targetControl().registers().lastSent();
    if (start) *start = std::uint32_t(sent[4]);
    if (end) *end = std::uint32_t(sent[5]);
    return std::uint32_t(sent[5]);
}

int IN1_WhereAddr(std::uint32_t* address, std::uint32_t* frameBase, std::int32_t mode) {
    std::uint32_t a = 0;
    std::uint32_t fb = 0;
    if (!targetControl().registers().walk(a, fb, mode)) return 0;
    if (address) *address = a;
    if (frameBase) *frameBase = fb;
    return 1;
}

// Returns the bytes written with the closing zero counted: an unknown kind writes "*" and returns
// 2. A return of 0 means there was no buffer.
std::int32_t IN1_Get_Suffix(char* buffer, std::int32_t kind) {
    if (!buffer) return 0;
    const auto index = suffixIndex(kind);
    const std::string text = index ? targetControl().suffix(*index) : std::string("*");
    const std::size_t n = std::min(text.size(), kSuffixChars);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return std::int32_t(n + 1);
}

int IN1_Set_Suffix(const char* text, std::int32_t kind) {
    const auto index = suffixIndex(kind);
    if (!text || !index) return 0;
    std::string value(text);
    if (value.size() > kSuffixChars) value.resize(kSuffixChars);
    // The suffix call yields a reference to the stored text, so this assignment is what changes it
    // for later IN1_Get_Suffix calls.
    targetControl().suffix(*index) = value;
    return 1;
}

int IN1_Get_MX(std::int32_t* first, std::int32_t* second) {
    if (first) *first = 0;
    if (second) *second = 0;
    return 1;
}

// Version lines end with their line feed: the version command prints the
// firmware line straight after the product line.
const char* IN1_Get_VQVersion() { return "Qelvar Debugger V.1.00 Release 1\n"; }
const char* IN1_Get_Copyrightyear() { return "2026"; }
const char* IN1_Get_YBVersion() { return "Qelvar Macro Engine V.1.00 Release 1\n"; }
const char* IN1_Get_YBCopyrightyear() { return "2026"; }

}
