// The lines of a source view's mixed mode: each source line followed by the
// instructions generated for it, at most kMaxLines lines.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

class QEL_EXPORT CMixMode {
public:
    static constexpr std::int32_t kMaxLines = 1024;

    CMixMode() { Clear(); }

    void Clear();
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& GetFileName() const { return fileName_; }
    // A source line has a non-zero line number (and address 0), an
    // instruction line line number 0. 0 when the buffer is full.
    int AddLine(std::uint32_t line, std::uint32_t address, const std::string& code,
                const std::string& label, const std::string& text);
    int LineToBuffPos(std::uint32_t line, std::int32_t* position) const;
    // The first instruction line at `address`.
    int AddrToBuffPos(std::uint32_t address, std::int32_t* position) const;
    // Outside the buffer: 0, the output unchanged.
    int BuffPosToAddr(std::int32_t position, std::uint32_t* address) const;
    int BuffPosToLine(std::int32_t position, std::uint32_t* line) const;
    std::string GetCode(std::int32_t position) const;
    std::string GetLabel(std::int32_t position) const;
    std::string GetText(std::int32_t position) const;
    // The number of the last source line held, 0 when there is none.
    std::uint32_t GetLastLine() const;
    std::int32_t GetCount() const { return count_; }

private:
    bool valid(std::int32_t position) const { return position >= 0 && position < count_; }

    std::vector<std::uint32_t> lines_;
    std::vector<std::uint32_t> addresses_;
    std::vector<std::string> codes_;
    std::vector<std::string> labels_;
    std::vector<std::string> texts_;
    std::int32_t count_ = 0;
    std::string fileName_;
};
