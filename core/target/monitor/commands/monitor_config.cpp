/*
 * Turns the reply to the configuration command into the block of 31 words and derives the firmware
 * look-up key from it. decodeConfig pulls fields strictly in reply order and uses up 36
 * characters; words 24 to 30 are computed from fields already read. firmwareKey relies on those
 * derived words, so the block must be decoded first.
 */
#include "core/target/monitor/commands/monitor_config.h"

namespace qel::core::monitor {

// Example: g2 = 0xB is kept as 2 and 3, giving 2 * 4 + 3 = 11; with g3 = 4 the key is 180.
std::int32_t MonitorConfig::firmwareKey() const {
    // Word 25 holds bits 3-2 of g2, word 26 bits 1-0.
    const std::int32_t g2 = (words[25] << 2) | words[26];
    return g2 * 16 + words[FirstGroupG3];
}

void decodeConfig(MonitorConfig& config, const std::function<char()>& character,
                  const std::function<std::uint32_t(int)>& hex) {
    auto& w = config.words;
    auto word = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    w[0] = static_cast<unsigned char>(character());
    const std::uint32_t a = hex(1);
    w[1] = word((a >> 2) & 3);
    // The low two bits of the digit become the high part: digit 6 followed by 5 gives word 1 = 1
    // and word 2 = 0x25.
    w[2] = word((a & 3) * 16 + hex(1));
    w[3] = word(hex(2));
    // Three identifier groups g0 g1 g2 g3; g0 is not kept.
    std::array<std::uint32_t, 3> g2{};
    for (std::size_t group = 0; group < 3; ++group) {
        // The result is dropped, but the call must stay: it moves the reply on to g1.
        hex(1);
        const std::uint32_t g1 = hex(1);
        g2[group] = hex(1);
        const std::uint32_t g3 = hex(1);
        const std::size_t base = 4 + 3 * group;
        w[base] = word(g1);
        // g2 = 0xB and g3 = 6 give 0xB1 here and 2 in the next word.
        w[base + 1] = word(g2[group] * 16 + ((g3 >> 2) & 3));
        w[base + 2] = word(g3 & 3);
        w[27 + group] = word(g3);
    }
    w[13] = word(hex(2));
    w[14] = word(hex(2));
    for (std::size_t i = 15; i <= 17; ++i) w[i] = word(hex(2));
    w[18] = static_cast<unsigned char>(character());
    for (std::size_t i = 19; i <= 21; ++i) w[i] = word(hex(2));
    w[22] = static_cast<unsigned char>(character());
    w[23] = static_cast<unsigned char>(character());
    w[24] = w[3];
    w[25] = word((g2[0] >> 2) & 3);
    w[26] = word(g2[0] & 3);
    w[30] = w[13] * 256 + w[14];
}

}  // namespace qel::core::monitor
