/*
 * Turns the settings' texts into the codes and packed words the target takes; an unrecognised
 * mode, length or map text yields a default code, not an error.
 */
#include "targetgui/settings/emem_data.h"

#include "targetgui/settings/port_settings.h"

namespace qel::targetgui {

char processorModeCharacter(const std::string& mode) {
    for (std::size_t i = 0; i < kProcessorModes.size(); ++i)
        if (mode == kProcessorModes[i]) return static_cast<char>('0' + i);
    return '0';
}

char mapCharacter(const std::string& map) { return map == "INTERNAL" ? '0' : '1'; }

bool areaUsed(const EmemArea& area) { return area.map != kNoUse; }

std::array<std::uint32_t, 7> packEmemData(const EmemSettings& settings) {
    std::array<std::uint32_t, 7> words{};
    words[0] = hexPrefixValue(settings.monitorBank);
    words[1] = static_cast<unsigned char>(processorModeCharacter(settings.processorMode));
    std::size_t next = 3;
    for (const auto& area : settings.areas) {
        if (!areaUsed(area)) continue;
        const std::uint32_t lengthCode = area.length == kLength256K ? '0' : '1';
        // Used areas close up: with areas 2 and 4 alone used, they fill words 3 and 4. A bank
        // value of 0xF0 at 256KB gives 0x003000F0, '0' being 0x30.
        words[next++] = (hexPrefixValue(area.bank) & 0xFFFF) | (lengthCode << 16);
        ++words[2];
    }
    return words;
}

}  // namespace qel::targetgui
