// A record of the keys a process reads, for the checks that try every key
// the program reads with bad values: while the environment names a file in
// QELVAR_RECORD_SETTINGS_READS, each key read through a profile is appended
// to that file as one line
//
//   <settings file>\t<section>\t<key>\t<number|text>\t<default>\n
//
// however the program came by the section's and the key's names. Off (one
// look at the environment) when the variable is not set; a file that cannot
// be opened records nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qel::settings {

inline constexpr const char* kRecordSettingsReads = "QELVAR_RECORD_SETTINGS_READS";

enum class ReadAs { Text, Number };

void recordSettingsRead(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        ReadAs as, std::string_view fallback);

struct RecordedRead {
    std::string file;
    std::string section;
    std::string key;
    ReadAs as = ReadAs::Text;
    std::string fallback;
};

// The lines of a record, those of other shapes left out.
std::vector<RecordedRead> parseRecordedReads(std::string_view record);

}  // namespace qel::settings
