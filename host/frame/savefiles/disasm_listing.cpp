/*
 * Disassembles a range instruction by instruction and writes the text to an open stream. write
 * keeps the running address and hands it to nextLine, where the core moves it past the instruction
 * and the text is built by listingLine or mixedListingLines. The target's longest instruction
 * decides between the two forms. The loop ends on the range's end, a cancel, a refused address or
 * a failed write, and the result tells these apart.
 */
#include "host/frame/savefiles/disasm_listing.h"

#include <cerrno>

namespace qel::host {

namespace {
constexpr std::int32_t kLongestInstructionQuery = 270;
// Instructions longer than the listing line's code column take the
// columned form.
constexpr std::int32_t kListingCodeColumn = 14;
constexpr std::size_t kCodeWidth = 14;
constexpr std::size_t kLabelWidth = 10;

std::string fitted(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// A string_view must not be built from null, so a text the core leaves unset counts as empty.
std::string_view orEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }
}  // namespace

std::string listingLine(std::string_view text) {
    if (text.size() <= 1) return std::string(text);
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    // A text of nothing but white space becomes a bare newline.
    return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1)) + '\n';
}

std::string mixedListingLines(std::string_view address, std::string_view code, std::string_view label,
                              std::string_view instruction) {
    std::string first(address);
    first += "   ";
    first += fitted(code, kCodeWidth);
    first += ' ';
    first += fitted(label, kLabelWidth);
    first += instruction;
    std::string lines = listingLine(first);
    // 30 code characters give 14 on the first line, then continuation lines of 14 and 2.
    for (std::size_t at = kCodeWidth; at < code.size(); at += kCodeWidth)
        lines += listingLine(std::string(9, ' ') + std::string(code.substr(at, kCodeWidth)));
    return lines;
}

bool DisasmListing::nextLine(std::uint32_t& address, bool first, std::string& lines) const {
    const bool columned =
        core_.IN1_Get_mcu_info && core_.IN1_Get_mcu_info(kLongestInstructionQuery) >= kListingCodeColumn;
    if (!columned) {
        if (followScope_ && core_.LOAD_SetAddrScope) core_.LOAD_SetAddrScope(address);
        char* line = nullptr;
        if (!core_.ASM_MakeUnLasm || core_.ASM_MakeUnLasm(&address, &line) != 1) return false;
        lines = listingLine(orEmpty(line));
        return true;
    }
    // This core's disassembler keeps no state between instructions, so
    // whether this is the first one does not change what it answers.
    static_cast<void>(first);
    if (core_.LOAD_SetAddrScope) core_.LOAD_SetAddrScope(address);
    // Looked up before disassembling, because that call moves address on to the next instruction.
    const std::string label(core_.LOAD_ValToSym ? orEmpty(core_.LOAD_ValToSym(0, address)) : std::string_view());
    char* addressText = nullptr;
    char* codeText = nullptr;
    char* instructionText = nullptr;
    if (!core_.ASM_MakeUnAsm || core_.ASM_MakeUnAsm(&address, &addressText, &codeText, &instructionText) != 1)
        return false;
    lines = mixedListingLines(orEmpty(addressText), orEmpty(codeText), label, orEmpty(instructionText));
    return true;
}

ListingResult DisasmListing::write(std::FILE* out, std::uint32_t start, std::uint32_t end,
                                   const std::function<bool(std::uint32_t)>& cancelled) const {
    ListingResult result;
    std::uint32_t address = start;
    std::uint32_t previous = start;
    std::string lines;
    // The end is compared with an instruction's first address, so the last one may reach past it.
    // The second test catches a wrap: two bytes at FFFFFFFE move the address to 0, below previous.
    while (address <= end && address >= previous) {
        if (cancelled && cancelled(address - start)) {
            result.cancelled = true;
            break;
        }
        previous = address;
        if (!nextLine(address, result.lines == 0, lines)) {
            result.disassemblyFailed = true;
            break;
        }
        // Cleared so that an older error is not reported for this write; EIO stands in when the
        // system sets none.
        errno = 0;
        if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) {
            result.writeFailed = true;
            result.writeError = errno ? errno : EIO;
            break;
        }
        // Counts instructions: one with continuation lines still adds 1.
        ++result.lines;
        // An instruction of no length would list the same address forever.
        if (address == previous) break;
    }
    return result;
}

}  // namespace qel::host
