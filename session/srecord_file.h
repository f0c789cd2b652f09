// Writes a few blocks of bytes as an S-record file, the way a tool chain
// hands a program to the debugger.
#pragma once

#include "platform/system/atomic_file_write.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel::session {

struct ProgramBlock {
    std::uint32_t address;
    std::span<const std::uint8_t> bytes;
};

// S2 records (24-bit addresses) and an S8 end record, replacing the file
// whole; the failure names the file and the reason (what is no regular file
// is refused).
system::FileWriteResult writeSRecords(const std::string& path, const std::vector<ProgramBlock>& blocks);

}  // namespace qel::session
