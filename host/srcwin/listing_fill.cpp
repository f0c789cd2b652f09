// The source view's fills of its mixed and disassembly lines from the
// symbol tables and the disassembler.
#include "host/srcwin/source_view_model.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace qel::srcwin {

namespace {

// Gives an empty label when the address has no symbol.
std::string symbolAt(const qel::host::CoreFunctions& core, std::uint32_t address) {
    const char* symbol = core.LOAD_ValToSym ? core.LOAD_ValToSym(0, address) : nullptr;
    return symbol ? symbol : "";
}

}  // namespace

// One instruction at `address` (advanced past it) with the view's M and X
// flags where the processor has them; false ends the fill.
bool SourceViewModel::disasmStep(std::uint32_t& address, std::string& code,
                                 std::string& mnemonic) {
    // The flags go in before decoding because the disassembler works from its own copy of them.
    if (mxMode_ && (!core_.ASM2_SetMXFlag || !core_.ASM2_SetMXFlag(m_, x_))) return false;
    char* addressText = nullptr;
    char* codeText = nullptr;
    char* mnemonicText = nullptr;
    if (!core_.ASM_MakeUnAsm || !core_.ASM_MakeUnAsm(&address, &addressText, &codeText, &mnemonicText))
        return false;
    code = codeText ? codeText : "";
    mnemonic = mnemonicText ? mnemonicText : "";
    // Reading the flags back lets the next step start from the state this instruction left. A
    // failure here returns false with the address already advanced.
    if (mxMode_ && (!core_.ASM2_GetMXFlag || !core_.ASM2_GetMXFlag(&m_, &x_))) return false;
    return true;
}

void SourceViewModel::CreateDisAsm(std::int32_t lines) {
    if (lines <= 0) return;
    std::int32_t p = 0;
    // Lines already buffered are kept when the top address is among them; otherwise the listing
    // starts afresh.
    if (!disasm_.AddrToBuffPos(topAddress_, &p)) {
        disasm_.Clear();
        p = 0;
    }
    const std::int32_t count = disasm_.GetCount();
    if (lines < count - p) return;
    const char* now = core_.LOAD_GetNowObj ? core_.LOAD_GetNowObj() : nullptr;
    // Copied because the scope changes below, and the name is needed to restore it at the end.
    const std::string saved = now ? now : "";
    std::uint32_t address = topAddress_;
    if (count > 0) disasm_.BuffPosToAddr(count - 1, &address);
    const std::uint32_t highest = highestAddress();
    // Resumes at the last buffered line, which AddLine() ignores as a duplicate. With 10 lines,
    // the top at position 4 and 8 wanted, i runs from 6 to 8: one repeat and two new lines, which
    // makes 8 from the top.
    for (std::int32_t i = std::max(count - p, 0); i <= lines; ++i) {
        if (core_.LOAD_SetAddrScope) core_.LOAD_SetAddrScope(address);
        std::uint32_t next = address;
        std::string code, mnemonic;
        if (!disasmStep(next, code, mnemonic)) break;
        disasm_.AddLine(address, code, mnemonic, symbolAt(core_, address));
        // Ends the fill past the highest address or when the address wraps round.
        if (next > highest || next < address) break;
        address = next;
    }
    if (now && core_.LOAD_SetObjScope) core_.LOAD_SetObjScope(saved.c_str());
}

void SourceViewModel::CreateMix(std::int32_t first, std::int32_t lines, std::int32_t countingMode) {
    if (lines < 1) return;
    const std::int32_t count = file_.GetFileMaxLine();
    const std::string& name = file_.GetFilename();
    mix_.Clear();
    mix_.SetFileName(file_.GetFilePath());
    lineToAddr_.Reset();
    for (std::int32_t i = 0; i < lines; ++i) {
        const std::int32_t d = first + i;
        if (d > count) break;
        if (d < 1) continue;
        mix_.AddLine(static_cast<std::uint32_t>(d), 0, {}, {}, file_.GetLine(d));
        lineToAddr_.LoadBlock(name.c_str(), d);
        std::uint32_t address = 0;
        if (lineToAddr_.GetAddr(static_cast<std::uint16_t>(d), &address) == 1 &&
            IsLabelLine(d, address, name.c_str()) != 1) {
            const std::int32_t added = CreateLine(address, name.c_str(), d);
            // Instruction rows take the place of source lines. With 10 rows wanted and 3
            // instructions under the first line, lines drops to 7, giving 7 source rows plus 3. In
            // counting mode 1, each such line costs one row whatever its length.
            lines -= countingMode == 1 ? 1 : added;
        }
    }
}

std::int32_t SourceViewModel::IsLabelLine(std::int32_t line, std::uint32_t address,
                                          const char* file) {
    const std::int32_t count = file_.GetFileMaxLine();
    for (std::int32_t n = line + 1; n <= count && n <= 0xFFFF; ++n) {
        lineToAddr_.LoadBlock(file, n);
        std::uint32_t next = 0;
        if (lineToAddr_.GetAddr(static_cast<std::uint16_t>(n), &next) == 1)
            return next == address ? 1 : 0;
    }
    return 0;
}

std::int32_t SourceViewModel::CreateLine(std::uint32_t address, const char*, std::int32_t line) {
    const char* objectName = core_.LOAD_AddrToObj ? core_.LOAD_AddrToObj(address) : nullptr;
    const std::string object = objectName ? objectName : "";
    std::string file0;
    {
        std::uint16_t l = 0;
        const char* f = nullptr;
        if (core_.LOAD_AddrToLine && core_.LOAD_AddrToLine(address, &l, &f) == 1 && f) file0 = f;
    }
    const std::int32_t lineMax = GetLineMax();
    // Counting from 1 makes a run that ends after its third instruction return 3.
    std::int32_t k = 1;
    for (; k < lineMax; ++k) {
        const std::uint32_t start = address;
        std::string code, mnemonic;
        if (!disasmStep(address, code, mnemonic)) return k;
        mix_.AddLine(0, start, code, symbolAt(core_, start), mnemonic);
        const char* next = core_.LOAD_AddrToObj ? core_.LOAD_AddrToObj(address) : nullptr;
        // The run ends where the address leaves the object it began in, or lies in none.
        if (!next || !objectName || object != next) return k;
        std::uint16_t nextLine = 0;
        const char* nextFile = nullptr;
        // Searches downward first, so an address inside a statement finds that statement's line.
        // Code of a later line or another file ends the run, while code of an earlier line stays
        // under this one.
        if (lineToAddr_.SearchAddrToLine(address, &nextLine, &nextFile, -1) && nextFile &&
            (nextLine > line || strcasecmp(nextFile, file0.c_str()) != 0))
            return k;
    }
    return k;
}

}  // namespace qel::srcwin
