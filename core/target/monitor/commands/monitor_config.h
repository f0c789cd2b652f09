// The monitor's configuration, as answered to command "00".
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace qel::core::monitor {

struct MonitorConfig {
    enum Word : std::size_t {
        FirstCharacter = 0,
        KindIdentifier = 3,
        Kind = 18,  // "1", "F", "A": monitor kinds; others: emulator kinds
        VersionMajor = 19,
        VersionMinor = 20,
        VersionRevision = 21,
        FirstGroupG3 = 27,
        SecondGroupG3 = 28,
        ThirdGroupG3 = 29,
    };
    static constexpr std::size_t kWords = 31;
    // Characters of the reply after its state character.
    static constexpr std::size_t kReplyLength = 36;

    char kind() const { return static_cast<char>(words[Kind]); }
    // The kind whose firmware file is named by the firmware-information file.
    bool isKindA() const { return kind() == 'A'; }
    // The key of the firmware-information look-up: g2 * 16 + g3 of the first group.
    std::int32_t firmwareKey() const;

    std::array<std::int32_t, kWords> words{};
};

// Fills the block from the reply fields; `character` hands out the next reply
// character and `hex` the next n characters as a number.
void decodeConfig(MonitorConfig& config, const std::function<char()>& character,
                  const std::function<std::uint32_t(int)>& hex);

}  // namespace qel::core::monitor
