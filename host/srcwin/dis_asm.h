// The disassembly lines a source view shows in its disassembly mode: a
// window of at most `capacity` lines, oldest first, the oldest dropped when
// a line is added to a full window.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

class QEL_EXPORT CDisAsm {
public:
    // The capacity from the application's settings, "BackScrollSize" of
    // "Program": 256 when absent, below 1 or above 8192.
    CDisAsm();
    explicit CDisAsm(std::int32_t capacity);

    void Clear();
    // Adds nothing when a line already starts at `address`.
    void AddLine(std::uint32_t address, const std::string& code, const std::string& mnemonic,
                 const std::string& label);
    int AddrToBuffPos(std::uint32_t address, std::int32_t* position) const;
    int BuffPosToAddr(std::int32_t position, std::uint32_t* address) const;
    std::int32_t GetCount() const { return count_; }
    std::int32_t GetCapacity() const { return capacity_; }
    std::string GetCode(std::int32_t position) const;
    std::string GetMnemonic(std::int32_t position) const;
    std::string GetLabel(std::int32_t position) const;

private:
    bool valid(std::int32_t position) const { return position >= 0 && position < count_; }

    std::int32_t capacity_;
    std::vector<std::uint32_t> addresses_;
    std::vector<std::string> mnemonics_;
    std::vector<std::string> codes_;
    std::vector<std::string> labels_;
    std::int32_t position_ = 0;
    std::int32_t count_ = 0;
};
