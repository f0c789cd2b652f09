// The RAM monitor's log: one binary record per sample taken while the
// target runs (time, address, length, bytes; little-endian). A record is
// written whole or not at all; a failed write ends the log.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host {

class QEL_EXPORT RramLog {
public:
    RramLog() = default;
    ~RramLog();
    RramLog(const RramLog&) = delete;
    RramLog& operator=(const RramLog&) = delete;

    // Creates the file anew; false with why() naming file and reason. What
    // is no regular file (a pipe, a device, a folder) is refused at once,
    // and a file refused keeps what it holds.
    bool open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // One record; false (and the log closed, why() set) when it could not
    // be written whole, in which case the file ends after the last record.
    bool write(std::uint32_t time, std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    const std::string& why() const { return why_; }

private:
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::filesystem::path file_;
    std::string why_;
};

}  // namespace qel::host
