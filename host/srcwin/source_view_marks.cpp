// Break marks, pass counts, coverage and the colour rules of the source
// view's lines, and the toggling of a break from the break column.
#include "host/srcwin/source_view_model.h"

#include <strings.h>

namespace qel::srcwin {

namespace {
constexpr std::int32_t kBreakSet = 256;
constexpr std::uint32_t kAddressInterruptSet = 300;
constexpr std::int32_t kServiceCombinationBreaks = 1009;
constexpr std::int32_t kServiceAddressInterrupts = 1033;
}  // namespace

// Only the value 1 counts as loading; a core without the call counts as not loading.
bool SourceViewModel::loading() const { return core_.LOAD_IsLoading && core_.LOAD_IsLoading() == 1; }

// A missing call, a null mark and a load in progress all give the empty string, so callers can't
// tell them from an address without a mark.
std::string SourceViewModel::BreakMark(std::uint32_t address) const {
    if (loading() || !core_.IN1_GetStrBP) return {};
    const char* mark = core_.IN1_GetStrBP(address);
    return mark ? mark : "";
}

std::string SourceViewModel::PassText(std::uint32_t address) const {
    if (loading() || !passColumn || !core_.IN1_IsBP || core_.IN1_IsBP(address) != 1) return {};
    std::uint32_t count = 0;
    if (!core_.IN1_Get_BP_Pass || !core_.IN1_Get_BP_Pass(address, &count)) return {};
    return std::to_string(count);
}

// A cached answer is returned even during a load. Failures give -1 and are not cached, so the next
// call asks the core again.
std::int32_t SourceViewModel::SearchCvData(std::uint32_t address) {
    if (auto it = coverage_.find(address); it != coverage_.end()) return it->second;
    if (loading() || !core_.IN1_Get_cv_data) return -1;
    std::uint32_t first = 0, last = 0;
    std::uint8_t bits = 0;
    if (!core_.IN1_Get_cv_data(address, address, &first, &last, &bits)) return -1;
    // The byte holds one bit for each of eight addresses, picked by the low three address bits:
    // for 0x1003 the shift is 3, so a byte of 0x08 gives 1.
    const std::int32_t executed = (bits >> (address & 7)) & 1;
    coverage_[address] = executed;
    return executed;
}

ColorPair SourceViewModel::CvColor(std::uint32_t address) {
    const auto& c = colors();
    switch (SearchCvData(address)) {
    case 1: return {c.m_ColorCov, c.m_BkColorCov};
    case 0: return {c.m_ColorCovNone, c.m_BkColorCovNone};
    default: return {c.m_ColorCovUnkown, c.m_BkColorCovUnkown};
    }
}

// The order of the tests is the precedence: the program counter hides a break, and a break hides
// coverage. Only the exact mark "B" gets the break colour; a line with another mark falls through
// to the later rules.
ColorPair SourceViewModel::SrcColor(std::int32_t line) {
    const auto& c = colors();
    std::uint32_t address = 0;
    if (line >= 0 && line <= 0xFFFF &&
        lineToAddr_.GetAddr(static_cast<std::uint16_t>(line), &address) == 1) {
        if (address == pc_) return {c.m_ColorPC, c.m_BkColorPC};
        if (BreakMark(address) == "B") return {c.m_ColorBP, c.m_BkColorBP};
        if (coverageDisplay) return CvColor(address);
    }
    // Reached by lines without an address, which have no coverage to ask for.
    if (coverageDisplay) return {c.m_ColorCovUnkown, c.m_BkColorCovUnkown};
    return {c.m_ColorText, c.m_BkColorText};
}

ColorPair SourceViewModel::MixColor(std::uint32_t line, std::uint32_t address) {
    if (line != 0) return {colors().m_ColorMix, colors().m_BkColorMix};
    return DisAsmColor(address);
}

ColorPair SourceViewModel::DisAsmColor(std::uint32_t address) {
    const auto& c = colors();
    // The selected row swaps text and background colour, and being tested first it also hides the
    // program counter and break colours.
    if (selectedAddressValid && address == selectedAddress) return {c.m_BkColorText, c.m_ColorText};
    if (address == pc_) return {c.m_ColorPC, c.m_BkColorPC};
    if (BreakMark(address) == "B") return {c.m_ColorBP, c.m_BkColorBP};
    if (coverageDisplay) return CvColor(address);
    return {c.m_ColorText, c.m_BkColorText};
}

// The line number alone is not enough, as another file may have its code at the same number; the
// names are compared without regard to case.
std::int32_t SourceViewModel::IsPCLine(std::int32_t line) const {
    std::uint16_t found = 0;
    const char* file = nullptr;
    return lineToAddr_.SearchAddrToLine(pc_, &found, &file, -1) && found == line && file &&
                   strcasecmp(file, file_.GetFilename().c_str()) == 0
               ? 1
               : 0;
}

// A nonzero answer to query 1012 allows changes while the target runs. Otherwise it must be
// stopped, and a view without the running port counts as stopped.
bool SourceViewModel::BreaksChangeable() const {
    const bool whileRunning = core_.IN1_Get_service_info && core_.IN1_Get_service_info(1012) != 0;
    return whileRunning || !(ports_.running && ports_.running());
}

std::int32_t SourceViewModel::service(std::int32_t number) const {
    return core_.IN1_Get_service_info ? core_.IN1_Get_service_info(number) : 0;
}

// Without the core's check every address counts as inside the area.
bool SourceViewModel::InBreakArea(std::uint32_t address) const {
    return !core_.IN1_Check_PB_Mem_Area || core_.IN1_Check_PB_Mem_Area(address) != 0;
}

// False means nothing was decided here and the caller goes on to the software break. A failed
// reset or set also gives false.
bool SourceViewModel::ToggleAddressInterruptBreak(std::uint32_t address) {
    if (service(kServiceAddressInterrupts) != 1 || !core_.IN1_Search_ADIB) return false;
    std::uint32_t kind = 0;
    if (!core_.IN1_Search_ADIB(address, &kind)) return false;
    if (kind == kAddressInterruptSet) return core_.IN1_Reset_ADIB && core_.IN1_Reset_ADIB(address) == 1;
    // A software break there goes first; the next toggle sets the other kind.
    std::int32_t breakKind = 0;
    // Removing the software break uses up this toggle. If the lookup or removal fails, the
    // address-interrupt break is set at once.
    if (core_.IN1_Search_BP && core_.IN1_Reset_BP && core_.IN1_Search_BP(address, &breakKind) &&
        breakKind == kBreakSet && core_.IN1_Reset_BP(address))
        return true;
    return core_.IN1_Set_ADIB && core_.IN1_Set_ADIB(address) == 1;
}

void SourceViewModel::ToggleBreak(std::uint32_t address) {
    if (!InBreakArea(address)) {
        if (service(kServiceCombinationBreaks) == 1 && core_.IN1_Set_YB && !core_.IN1_Set_YB(address)) showError();
        return;
    }
    if (ToggleAddressInterruptBreak(address)) return;
    std::int32_t kind = 0;
    if (!core_.IN1_Search_BP || !core_.IN1_Set_BP || !core_.IN1_Reset_BP) return;
    core_.IN1_Search_BP(address, &kind);
    // The lookup's result is not tested, so a failed one that leaves kind at 0 leads to setting a
    // break. ToggleBreakCommand reports an error there instead.
    const int done = kind == kBreakSet ? core_.IN1_Reset_BP(address) : core_.IN1_Set_BP(address);
    if (!done) showError();
}

// Differs from ToggleBreak outside the area: without combination breaks it goes on to the
// address-interrupt and software breaks instead of returning.
void SourceViewModel::ToggleBreakCommand(std::uint32_t address) {
    if (!InBreakArea(address) && service(kServiceCombinationBreaks) == 1) {
        if (core_.IN1_Set_YB && !core_.IN1_Set_YB(address)) showError();
        return;
    }
    if (ToggleAddressInterruptBreak(address)) return;
    std::int32_t kind = 0;
    if (!core_.IN1_Search_BP || !core_.IN1_Set_BP || !core_.IN1_Reset_BP || !core_.IN1_Search_BP(address, &kind)) {
        showError();
        return;
    }
    if (!(kind == kBreakSet ? core_.IN1_Reset_BP(address) : core_.IN1_Set_BP(address))) showError();
}

std::int32_t SourceViewModel::SelectedRowAddress(std::int32_t row, std::uint32_t* address) {
    if (row < 1) return 0;
    if (mode_ == kSourceMode) {
        const std::int32_t line = topLine_ + row - 1;
        if (line > file_.GetFileMaxLine() || line > 0xFFFF) return 0;
        // The line's block is loaded first so that the lookup after it can find the address.
        lineToAddr_.LoadBlock(file_.GetFilename().c_str(), line);
        return lineToAddr_.GetAddr(static_cast<std::uint16_t>(line), address) == 1 ? 1 : 0;
    }
    if (mode_ == kMixMode) {
        std::int32_t p0 = 0;
        if (!mix_.LineToBuffPos(static_cast<std::uint32_t>(topLine_), &p0)) return 0;
        std::uint32_t line = 0;
        // A row with a nonzero line is source text and has no address to give.
        if (!mix_.BuffPosToLine(p0 + row - 1, &line) || line != 0) return 0;
        return mix_.BuffPosToAddr(p0 + row - 1, address);
    }
    std::int32_t p0 = 0;
    // A top address missing from the buffer makes row 1 the buffer's first line.
    if (!disasm_.AddrToBuffPos(topAddress_, &p0)) p0 = 0;
    return disasm_.BuffPosToAddr(p0 + row - 1, address);
}

}  // namespace qel::srcwin
