// Breakpoint files (*.brk): one text line per software breakpoint with its
// state, address and, where known, the symbol and the source line at that
// address, so that a later load can follow the line or the symbol to where
// a rebuilt program put it.
#pragma once

#include "platform/portable_types.h"
#include "platform/system/atomic_file_write.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

struct BreakFileEntry {
    bool enabled = true;
    std::uint32_t address = 0;
    std::string symbol;  // empty: none
    int line = 0;        // 0: no source line
    std::string file;

    bool operator==(const BreakFileEntry&) const = default;
};

// One line of the file, its newline included.
QEL_EXPORT std::string formatBreakLine(const BreakFileEntry& entry);
// Replaces the file whole, or leaves it as it was and names the file and the
// reason; only a regular file is written.
QEL_EXPORT system::FileWriteResult writeBreakFile(const std::filesystem::path& path,
                                                  const std::vector<BreakFileEntry>& entries);

struct BreakFileContents {
    std::vector<BreakFileEntry> entries;
    // 1-based numbers of the lines that were not understood and left out.
    std::vector<int> skippedLines;
};

// Fields are separated by blanks; the file is the rest of its line, so a
// path with blanks loads.
QEL_EXPORT BreakFileContents parseBreakFile(std::string_view text);
// Far beyond the lines of every breakpoint a target can hold; a longer file
// or line is none this program wrote.
inline constexpr std::uint64_t kMaxBreakFileBytes = std::uint64_t(4) << 20;
inline constexpr std::size_t kMaxBreakLine = 64 * 1024;
// Nothing when the file cannot be read, with "<file>: <reason>" in
// `failure`; a line longer than kMaxBreakLine is skipped unread.
QEL_EXPORT std::optional<BreakFileContents> readBreakFile(const std::filesystem::path& path,
                                                          std::string& failure);

}  // namespace qel::host
