/*
 * Caches which source lines have code and at which address, and searches between lines and
 * addresses in both directions. SetFile() sizes the tables, LoadBlock() fills them from the symbol
 * tables a block at a time, and GetAddr() only reads what is loaded. SearchLineToAddr() loads
 * blocks as it goes, while SearchAddrToLine() bypasses the cache and asks the core directly.
 */
#include "host/srcwin/line_to_addr_buff.h"

#include <algorithm>

CLineToAddrBuff::CLineToAddrBuff() = default;

CLineToAddrBuff::CLineToAddrBuff(const qel::host::CoreFunctions& core) : core_(&core) {}

// Without a core of its own, the buffer asks for the program's core on each use.
const qel::host::CoreFunctions& CLineToAddrBuff::core() const {
    return core_ ? *core_ : qel::host::coreFunctions();
}

void CLineToAddrBuff::SetFile(const std::string& name, std::int32_t lineCount) {
    name_ = name;
    lineCount_ = std::max(lineCount, 0);
    Reset();
}

void CLineToAddrBuff::SetFile(const char* name, std::int32_t lineCount) {
    SetFile(std::string(name ? name : ""), lineCount);
}

void CLineToAddrBuff::Reset() {
    // Line numbers index the tables directly, so lineCount_ itself must be a valid index. For 120
    // lines there are 130 slots and 12 block flags.
    const auto size = static_cast<std::size_t>(lineCount_) + 10;
    addresses_.assign(size, 0);
    results_.assign(size, 0);
    blocks_.assign(static_cast<std::size_t>(lineCount_ / kBlockLines) + 10, 0);
}

void CLineToAddrBuff::LoadBlock(const char* name, std::int32_t line) {
    if (line < 0 || line > lineCount_ || blocks_.empty()) return;
    const auto block = static_cast<std::size_t>(line / kBlockLines);
    if (blocks_[block]) return;
    const auto& core = this->core();
    const std::int32_t first = static_cast<std::int32_t>(block) * kBlockLines;
    const std::int32_t last = std::min(first + kBlockLines - 1, lineCount_);
    for (std::int32_t n = first; n <= last; ++n) {
        std::uint32_t address = 0;
        const auto i = static_cast<std::size_t>(n);
        results_[i] = core.LOAD_LineToAddr && name &&
                              core.LOAD_LineToAddr(name, static_cast<std::uint32_t>(n), &address) == 1
                          ? 1
                          : 0;
        addresses_[i] = results_[i] ? address : 0;
    }
    // Set even when no line had code, so the symbol tables are not asked again until Reset().
    blocks_[block] = 1;
}

std::int32_t CLineToAddrBuff::GetAddr(std::uint16_t line, std::uint32_t* address) const {
    // An unloaded block leaves *address untouched, whereas a loaded line without code sets it to
    // 0.
    if (blocks_.empty() || line > lineCount_ || !blocks_[line / kBlockLines]) return 0;
    if (address) *address = addresses_[line];
    return results_[line];
}

int CLineToAddrBuff::SearchLineToAddr(std::int32_t line, std::uint32_t* address,
                                      std::int32_t direction) {
    auto probe = [&](std::int32_t n) {
        // GetAddr() takes a 16-bit line, and a larger number would wrap to a different one.
        if (n < 1 || n > lineCount_ || n > 0xFFFF) return false;
        LoadBlock(name_.c_str(), n);
        return GetAddr(static_cast<std::uint16_t>(n), address) == 1;
    };
    auto forward = [&] {
        for (std::int32_t n = std::max(line, 1); n <= lineCount_; ++n)
            if (probe(n)) return true;
        return false;
    };
    auto backward = [&] {
        for (std::int32_t n = std::min(line, lineCount_); n >= 1; --n)
            if (probe(n)) return true;
        return false;
    };
    if (direction > 0) return forward() || backward() ? 1 : 0;
    return backward() || forward() ? 1 : 0;
}

bool CLineToAddrBuff::scanDown(std::uint32_t address, const char* object, std::uint16_t* line,
                               const char** file) const {
    const auto& core = this->core();
    for (std::uint32_t a = address;; --a) {
        if (core.LOAD_AddrToLine(a, line, file) == 1) return true;
        // Testing for 0 first keeps a - 1 from wrapping. Objects are compared by pointer, not by
        // name.
        if (a == 0 || core.LOAD_AddrToObj(a - 1) != object) return false;
    }
}

bool CLineToAddrBuff::scanUp(std::uint32_t address, const char* object, std::uint16_t* line,
                             const char** file) const {
    const auto& core = this->core();
    const auto highest =
        core.IN1_Get_mcu_info ? static_cast<std::uint32_t>(core.IN1_Get_mcu_info(263)) : 0xFFFFFFFFu;
    for (std::uint32_t a = address;; ++a) {
        if (core.LOAD_AddrToLine(a, line, file) == 1) return true;
        // At 0xFFFFFFFF, a + 1 wraps to 0 and can pass the first test, so the second one ends the
        // loop.
        if (a + 1 >= highest || a == 0xFFFFFFFFu || core.LOAD_AddrToObj(a + 1) != object)
            return false;
    }
}

std::int32_t CLineToAddrBuff::SearchAddrToLine(std::uint32_t address, std::uint16_t* line,
                                               const char** file, std::int32_t direction) const {
    const auto& core = this->core();
    // The scans call both functions unchecked and rely on this test.
    if (!core.LOAD_AddrToObj || !core.LOAD_AddrToLine) return 0;
    const char* object = core.LOAD_AddrToObj(address);
    if (!object) return 0;
    std::uint16_t foundLine = 0;
    const char* foundFile = nullptr;
    // Both scans begin at the address itself, so direction matters only when it has no line of its
    // own.
    const bool found = direction > 0 ? scanUp(address, object, &foundLine, &foundFile) ||
                                           scanDown(address, object, &foundLine, &foundFile)
                                     : scanDown(address, object, &foundLine, &foundFile) ||
                                           scanUp(address, object, &foundLine, &foundFile);
    if (!found) return 0;
    if (line) *line = foundLine;
    if (file) *file = foundFile;
    return 1;
}
