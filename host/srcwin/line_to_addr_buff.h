// The address of each line of the source file a source view shows, read
// from the symbol tables in blocks of 50 lines, each block once until the
// buffer is reset.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

class QEL_EXPORT CLineToAddrBuff {
public:
    static constexpr std::int32_t kBlockLines = 50;

    CLineToAddrBuff();
    explicit CLineToAddrBuff(const qel::host::CoreFunctions& core);

    void SetFile(const std::string& name, std::int32_t lineCount);
    void SetFile(const char* name, std::int32_t lineCount);
    void Reset();
    // Reads the block of `line` unless it is loaded.
    void LoadBlock(const char* name, std::int32_t line);
    // 1 the line has code at *address, 0 it has none or its block is not
    // loaded (nothing is read here).
    std::int32_t GetAddr(std::uint16_t line, std::uint32_t* address) const;
    // The address of the nearest line with code: direction > 0 forward
    // first, then backward; otherwise backward first.
    int SearchLineToAddr(std::int32_t line, std::uint32_t* address, std::int32_t direction);
    // The source line of the nearest address that has one, within the object
    // holding `address`: direction > 0 upward first, otherwise downward
    // first. *file points to a name the symbol tables own.
    std::int32_t SearchAddrToLine(std::uint32_t address, std::uint16_t* line, const char** file,
                                  std::int32_t direction) const;

    const std::string& GetFileName() const { return name_; }
    std::int32_t GetLineCount() const { return lineCount_; }

private:
    const qel::host::CoreFunctions& core() const;
    bool scanDown(std::uint32_t address, const char* object, std::uint16_t* line,
                  const char** file) const;
    bool scanUp(std::uint32_t address, const char* object, std::uint16_t* line,
                const char** file) const;

    const qel::host::CoreFunctions* core_ = nullptr;
    std::vector<std::uint32_t> addresses_;
    std::vector<std::int32_t> results_;
    std::vector<std::int32_t> blocks_;
    std::int32_t lineCount_ = 0;
    std::string name_;
};
