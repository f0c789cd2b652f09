// The emulation-memory settings as the core takes them: seven words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel::targetgui {

inline constexpr std::array<const char*, 3> kProcessorModes{"Single-chip Mode", "Memory Expansion Mode",
                                                           "Microprocessor Mode"};
inline constexpr std::array<const char*, 3> kMapTexts{"INTERNAL", "EXTERNAL", "No Use"};
inline constexpr const char* kNoUse = "No Use";
inline constexpr const char* kLength256K = "256KB";
inline constexpr const char* kLength1M = "1MB";

struct EmemArea {
    std::string bank;    // hexadecimal bank number
    std::string length;  // "256KB" or "1MB"
    std::string map;     // "INTERNAL", "EXTERNAL" or "No Use"
};

struct EmemSettings {
    std::string processorMode;
    std::string monitorBank;
    std::array<EmemArea, 4> areas;
};

// The mode character; a stored mode that is none of the three is taken as
// single-chip.
char processorModeCharacter(const std::string& mode);
// "0" for INTERNAL, "1" for EXTERNAL and for any text that is not "No Use".
char mapCharacter(const std::string& map);
bool areaUsed(const EmemArea& area);

// Word 0 monitor bank, 1 mode character, 2 used areas, 3.. one word per used
// area: bank in the low 16 bits, length code character in the next byte.
std::array<std::uint32_t, 7> packEmemData(const EmemSettings& settings);

}  // namespace qel::targetgui
