/*
 * Keeps a disassembly listing and a current address in step while assembler lines are written to
 * target memory through the core's function table. Assemble evaluates the address text, measures
 * the old and the new instruction, writes the line, then refills the listing and moves on.
 * FillListing rebuilds the rows from top_ and selects the one at current_, so scrolling means
 * changing top_ and filling again. Each core function is tested for null before its call.
 */
#include "host/datawin/lineasm/line_asm_model.h"

#include "host/frame/app/mcu_queries.h"
#include "host/frame/profile/profile_functions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qel::host {

namespace {

constexpr std::int32_t kServiceModeFlags = 1011;
constexpr std::int32_t kFirstBreak = 258;
constexpr std::int32_t kNextBreak = 259;
constexpr std::uint32_t kLookBack = 20;
// Enough to cross the kLookBack bytes even when each instruction is one byte long.
constexpr int kLookBackInstructions = 20;
// key and Assemble scroll down by making the second row the new top, so at least two rows are
// asked for.
constexpr int kMinimumRows = 2;
// Breaks listed at most, so a table that never ends cannot hold the dialog.
constexpr int kBreakLimit = 65536;

constexpr const char* kLongerEnglish = "Generated code exceeds its previous code size.";
constexpr const char* kLongerJapanese =
    "\u751f\u6210\u3057\u305f\u30b3\u30fc\u30c9\u306e\u30b5\u30a4\u30ba\u304c\u4ee5\u524d\u306e\u30b3\u30fc\u30c9"
    "\u306e\u30b5\u30a4\u30ba\u3092\u8d8a\u3048\u3066\u3044\u307e\u3059\u3002";

std::string cut(const char* text, std::size_t width) {
    std::string value = text ? text : "";
    if (value.size() > width) value.resize(width);
    return value;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

LineAsmModel::LineAsmModel(const CoreFunctions& core, DialogErrors errors, std::function<bool(const std::string&)> warn)
    : core_(core), errors_(std::move(errors)), warn_(std::move(warn)) {
    modeFlags_ = core_.IN1_Get_service_info && core_.IN1_Get_service_info(kServiceModeFlags) == 1;
    const std::int32_t digits = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kMcuAddressDigits) : 6;
    // An answer outside 1 to 8 becomes 8, the width of a full 32-bit address. This must be settled
    // before formatAddress is called below.
    digits_ = digits >= 1 && digits <= 8 ? digits : 8;
    addressText = formatAddress(0);
}

// digits_ is a minimum width: with 6, 0x1234 becomes 001234, while a longer address keeps all its
// digits.
std::string LineAsmModel::formatAddress(std::uint32_t address) const {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", static_cast<int>(digits_), address);
    return text;
}

// Leaves top_, the rows and the selection alone; they follow at the next FillListing.
void LineAsmModel::SetAddress(std::uint32_t address) {
    current_ = address;
    addressText = formatAddress(address);
    focus = Field::Code;
}

void LineAsmModel::setRows(int rows) {
    rows_ = std::max(rows, kMinimumRows);
    FillListing(false, top_);
}

// Called ahead of each disassembly run, so that the run starts from the M and X chosen in the
// dialog.
void LineAsmModel::setModeFlags() const {
    if (modeFlags_ && core_.ASM2_SetMXFlag) core_.ASM2_SetMXFlag(mFlag, xFlag);
}

// address is read only with newTop. A refused address leaves the old top and rows in place,
// because nothing changes before the map check has passed.
bool LineAsmModel::FillListing(bool newTop, std::uint32_t address) {
    if (newTop) {
        std::uint32_t mapped = 0, attribute = 0;
        if (!core_.IN1_Check_Map || core_.IN1_Check_Map(address, address, &mapped, &attribute) != 1 || mapped == 0) {
            errors_.current();
            return false;
        }
        top_ = address;
    }
    listing_.clear();
    selected_ = -1;
    setModeFlags();
    std::uint32_t at = top_;
    for (int i = 0; i < rows_; ++i) {
        LineAsmRow row;
        row.address = at;
        const char* symbol = core_.LOAD_ValToSym ? core_.LOAD_ValToSym(0, at) : nullptr;
        char* addressPart = nullptr;
        char* code = nullptr;
        char* instruction = nullptr;
        // The core moves `at` on to the following instruction; a refusal ends the listing with the
        // rows gathered so far.
        if (!core_.ASM_MakeUnAsm || core_.ASM_MakeUnAsm(&at, &addressPart, &code, &instruction) != 1) break;
        // "%-10.10s%-12.12s   %s" of the address, the label (given 15
        // places, of which 12 show) and the instruction.
        row.text = padded(cut(addressPart, 10), 10) + padded(cut(padded(cut(symbol, 15), 15).c_str(), 12), 12) +
                   "   " + (instruction ? instruction : "");
        listing_.push_back(std::move(row));
        // An address that does not grow, as after a wrap past the 32-bit end, stops the loop; the
        // row just added stays.
        if (at <= listing_.back().address) break;
    }
    for (std::size_t i = 0; i < listing_.size(); ++i) {
        if (listing_[i].address == current_) {
            selected_ = static_cast<int>(i);
            return true;
        }
    }
    // The current address lies inside the listed range but on no row start. With rows at 0x100 and
    // 0x103 and current_ at 0x102, top_ becomes 0x102. The result is still false and the rows are
    // still the old ones, so the caller has to fill again.
    if (modeFlags_ && !listing_.empty() && current_ >= listing_.front().address && current_ < at) top_ = current_;
    return false;
}

// The earliest start whose chain of instructions lands exactly on the address wins. If all took 3
// bytes, for 0x120 the starts 0x10C and 0x10D overshoot, 0x10E arrives, and 0x11D is returned.
// When no chain fits, the answer is one byte back, or 0 at address 0.
std::uint32_t LineAsmModel::PreviousInstructionAddress(std::uint32_t address) const {
    const std::uint32_t first = address <= kLookBack ? 0 : address - kLookBack;
    for (std::uint32_t start = first; start < address; ++start) {
        setModeFlags();
        std::uint32_t at = start;
        for (int n = 0; n < kLookBackInstructions; ++n) {
            const std::uint32_t instruction = at;
            char* line = nullptr;
            if (!core_.ASM_MakeUnLasm || core_.ASM_MakeUnLasm(&at, &line) != 1 || at > address) break;
            if (at == address) return instruction;
        }
    }
    return address == 0 ? 0 : address - 1;
}

// Runs the core's disassembler over the range and drops the text; false means the core refused an
// instruction. The walk may end beyond `to` when an instruction straddles it.
bool LineAsmModel::disassembleTo(std::uint32_t from, std::uint32_t to) const {
    std::uint32_t at = from;
    while (at < to) {
        const std::uint32_t before = at;
        char* line = nullptr;
        if (!core_.ASM_MakeUnLasm || core_.ASM_MakeUnLasm(&at, &line) != 1) return false;
        if (at <= before) break;
    }
    return true;
}

// current_ goes in by pointer, and Assemble counts on it having moved past the written
// instruction. The error is shown here, so callers just return.
bool LineAsmModel::makeAsm(const std::string& line) {
    if (core_.ASM_MakeAsm && core_.ASM_MakeAsm(&current_, line.c_str()) == 1) return true;
    errors_.current();
    return false;
}

// Both ends are excluded: after writing 0x100 to 0x103, breakpoints at 0x101 to 0x103 are
// disabled, while those at 0x100 and 0x104 stay.
void LineAsmModel::disableBreaksBetween(std::uint32_t from, std::uint32_t to) const {
    if (!core_.IN1_Get_BP || !core_.IN1_Disable_BP || to <= from + 1) return;
    std::vector<std::uint32_t> inside;
    std::uint32_t address = 0;
    std::int32_t state = 0;
    for (int n = 0; n < kBreakLimit && core_.IN1_Get_BP(&address, &state, n == 0 ? kFirstBreak : kNextBreak) == 1; ++n)
        if (address > from && address < to) inside.push_back(address);
    // Disabled only after the enumeration is over, so the first/next walk does not run over a
    // table being changed.
    for (std::uint32_t at : inside) core_.IN1_Disable_BP(at);
}

void LineAsmModel::Assemble(bool inAddressField) {
    std::uint32_t address = 0;
    if (!core_.EXP_ASM_Eval || core_.EXP_ASM_Eval(addressText.c_str(), 16, 0, &address) != 1) {
        // The step ends here: the line is not written at the old address.
        errors_.current();
        return;
    }
    const std::int32_t topAddress = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kMcuTopAddress) : -1;
    // A top address of -1, also used without the query, turns into 0xFFFFFFFF here and so sets no
    // limit.
    if (address > static_cast<std::uint32_t>(topAddress)) {
        errors_.ring();
        focus = Field::Address;
        return;
    }
    current_ = address;
    if (inAddressField) {
        FillListing(true, current_);
        return;
    }
    // makeAsm moves current_, so the start is kept for the breakpoint range.
    const std::uint32_t old = current_;
    std::uint32_t next = current_;
    if (modeFlags_) {
        setModeFlags();
        // Goes from the top row to the current address as the listing does, so the instruction
        // below is decoded after the same run.
        if (!disassembleTo(top_, current_)) {
            errors_.current();
            return;
        }
    }
    char* line = nullptr;
    if (!core_.ASM_MakeUnLasm || core_.ASM_MakeUnLasm(&next, &line) != 1) {
        errors_.current();
        return;
    }
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    // Only the size is used; it is needed before makeAsm so that the user can still decline.
    if (!core_.ASM_TranslateAsm || core_.ASM_TranslateAsm(current_, codeText.c_str(), &bytes, &size) != 1) {
        errors_.current();
        return;
    }
    // Source that yields no bytes refreshes the listing without moving the address.
    if (size == 0) {
        FillListing(false, top_);
        return;
    }
    // With the old instruction at 0x100 to 0x101, next is 0x102 and a 3-byte line asks first. A
    // missing warn_ counts as No.
    if (current_ + size > next && warning) {
        const bool english = !core_.ENV_Get_LANG || core_.ENV_Get_LANG() != 0;
        if (!warn_ || !warn_(english ? kLongerEnglish : kLongerJapanese)) return;
    }
    const bool shorter = current_ + size < next;
    if (!makeAsm(codeText)) return;
    if (shorter && nop) {
        // If a 1-byte line replaces 4 bytes at 0x100, current_ is 0x101 and one-byte nops follow
        // until it reaches 0x104.
        do {
            if (!makeAsm("nop")) return;
        } while (current_ < next);
    }
    disableBreaksBetween(old, current_);
    // Must be read before FillListing, which resets selected_.
    const bool hadSelection = selected_ >= 0;
    if (!FillListing(false, top_)) {
        // Stepping off the end scrolls by one row: with rows 0x100 and 0x102 and current_ now
        // 0x104, the top becomes 0x102. Without a former selection the listing restarts at the
        // current address.
        top_ = !hadSelection || listing_.size() < 2 ? current_ : listing_[1].address;
        FillListing(false, top_);
    }
    SetAddress(current_);
}

// A row outside the listing, such as -1, is ignored.
void LineAsmModel::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(listing_.size())) return;
    selected_ = row;
    current_ = listing_[std::size_t(row)].address;
    addressText = formatAddress(current_);
}

// Handles only moves that leave the listing or start without a selection; false leaves the key to
// the caller. current_ is not changed, only top_.
bool LineAsmModel::key(Key key) {
    const bool back = key == Key::Left || key == Key::Up;
    if (back && selected_ == 0 && !listing_.empty()) {
        top_ = PreviousInstructionAddress(listing_.front().address);
        FillListing(false, top_);
        return true;
    }
    if (!back && selected_ < 0) {
        top_ = current_;
        FillListing(false, top_);
        return true;
    }
    if (!back && selected_ == static_cast<int>(listing_.size()) - 1 && listing_.size() >= 2) {
        top_ = listing_[1].address;
        FillListing(false, top_);
        return true;
    }
    return false;
}

void LineAsmModel::modeFlagsChanged() {
    // The first fill may move top_ to the current address and return false; the second then lists
    // from there.
    if (!FillListing(false, top_)) FillListing(false, top_);
}

// ---- settings ---------------------------------------------------------------

std::optional<std::array<int, 4>> LineAsmModel::parsePlace(const std::string& text) {
    // Four numbers are required, with the last comma optional: 10,20,300,200, is accepted, but
    // 10,20,300 stops at the missing fourth. Width and height must be positive, while left and top
    // may be negative.
    std::array<int, 4> place{};
    const char* at = text.c_str();
    for (std::size_t i = 0; i < place.size(); ++i) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at || value < -100000 || value > 100000) return std::nullopt;
        place[i] = static_cast<int>(value);
        at = end;
        if (*at == ',') ++at;
        else if (i + 1 < place.size()) return std::nullopt;
    }
    if (*at != '\0' || place[2] <= 0 || place[3] <= 0) return std::nullopt;
    return place;
}

void LineAsmModel::LoadSettings() {
    const char* s = kLineAsmSection;
    if (modeFlags_) {
        mFlag = AfxGetProfileInt(s, "M_FLAG", 0, nullptr) != 0 ? 1 : 0;
        xFlag = AfxGetProfileInt(s, "X_FLAG", 0, nullptr) != 0 ? 1 : 0;
    }
    warning = AfxGetProfileInt(s, "WARNING", 1, nullptr) != 0;
    nop = AfxGetProfileInt(s, "NOP", 1, nullptr) != 0;
    place_ = parsePlace(AfxGetProfileString(s, "POS", ""));
}

void LineAsmModel::SaveSettings(const std::optional<std::array<int, 4>>& place) const {
    const char* s = kLineAsmSection;
    // Targets without the flags leave the stored M_FLAG and X_FLAG untouched, just as LoadSettings
    // does not read them.
    if (modeFlags_) {
        AfxWriteProfileInt(s, "M_FLAG", static_cast<int>(mFlag), nullptr);
        AfxWriteProfileInt(s, "X_FLAG", static_cast<int>(xFlag), nullptr);
    }
    AfxWriteProfileInt(s, "WARNING", warning ? 1 : 0, nullptr);
    AfxWriteProfileInt(s, "NOP", nop ? 1 : 0, nullptr);
    // Without a place the stored POS stays as it was.
    if (place) {
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d,", (*place)[0], (*place)[1], (*place)[2], (*place)[3]);
        AfxWriteProfileString(s, "POS", text, nullptr);
    }
}

}  // namespace qel::host
