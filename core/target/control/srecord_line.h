// One line of a Motorola S-record firmware file, as the firmware check and
// the firmware download read it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::control {

struct SRecordLine {
    enum class Kind { Empty, Header, Data, End, Other };
    Kind kind = Kind::Other;
    bool checksumOk = false;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
};

// Leading white space is skipped; a data record's checksum is checked.
SRecordLine parseSRecordLine(std::string_view line);

// Reads the next line of at most 519 characters; nullopt at the end of the file.
std::optional<std::string> readRecordLine(std::FILE* file);

}  // namespace qel::core::control
