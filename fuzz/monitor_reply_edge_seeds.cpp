// Writes the monitor reply target's own seeds beside its edge numbers: each
// counted thing in a reply stream at 0, at its bound, one past it and at its
// type's edges, so that the replay tries every bound the readers keep.
#include "fuzz/seed_folder.h"

#include <cstdio>
#include <string>

namespace {

std::string hex2(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// A dump reply of `count` bytes of `fill`, escaped as they travel, with its
// checksum.
std::string dumpReply(std::size_t count, unsigned char fill) {
    const bool reserved = fill == 0x11 || fill == 0x13 || fill == 0x1B || fill == 0x21;
    std::string travelled;
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (reserved) {
            travelled += '\x1B';
            travelled += static_cast<char>(fill + 0x40);
            sum += 0x1B + fill + 0x40;
        } else {
            travelled += static_cast<char>(fill);
            sum += fill;
        }
    }
    return "(0" + travelled + hex2((0u - sum) & 0xFF) + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: monitor_reply_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder seeds(argv[1], true);
    // A binary command refused with a state whose ")" never comes, and one
    // whose refusal is a text reply's length, one short of it and one past.
    seeds.write("refusal_unended", std::string("(A"));
    for (const std::size_t n : {0u, 1022u, 1023u, 1024u, 1025u})
        seeds.write("refusal_" + std::to_string(n), "(A" + std::string(n, 'x') + ")");
    // Noise before a reply's opening mark, up to the most a read skips.
    for (const std::size_t n : {0u, 65535u, 65536u, 65537u})
        seeds.write("noise_" + std::to_string(n), std::string(n, 'x') + "(0)");
    // Text replies up to the reply buffer and past it.
    for (const std::size_t n : {0u, 1022u, 1023u, 1024u})
        seeds.write("text_" + std::to_string(n), "(0" + std::string(n, '0') + ")");
    // Hexadecimal fields at the edges of the 32-bit value they are read into.
    seeds.write("hex_edges", std::string("(000000000FFFFFFFF7FFFFFFF80000000)"));
    // The byte dump the target plays asks 128 bytes; the word dump 65 words.
    for (const std::size_t n : {0u, 127u, 128u, 129u, 130u, 131u}) {
        seeds.write("dump_" + std::to_string(n), dumpReply(n, 0x29));
        seeds.write("dump_escaped_" + std::to_string(n), dumpReply(n, 0x21));
    }
    // A dump broken off part-way, then replies of other shapes after it.
    seeds.write("dump_broken", dumpReply(128, 0x28).substr(0, 40) + "(0123456)" + dumpReply(4, 0x1B));
    return 0;
}
