// Writes the probe-answer target's seeds into the folder named on its
// command line: for each probe (with the configuration reply and without,
// one dump and two), its whole answer with each dump's count at 0, 1, the
// largest a probe uses, one past it and the edges of its two bytes; then
// that answer one byte short, with a checksum off by one either way, with
// a state other than "0", behind noise and owed replies, and with each byte
// of the configuration reply changed in turn.
#include "core/target/monitor/link/link_step.h"
#include "fuzz/probe_answer_input.h"
#include "fuzz/seed_folder.h"
#include "tests/core/monitor/reply_bytes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace test = qel::core::monitor::test;
using qel::fuzz::probe_answer::input;

// Data holding frame marks, a "!" and the escape, so that they travel escaped.
std::string dumpAnswer(std::uint16_t count, int checksumOff = 0, char state = '0') {
    std::string data;
    for (std::uint32_t i = 0; i < count; ++i) data.push_back("()!\x1BZ"[i % 5]);
    const std::string travelled = test::escaped(data);
    std::string digits = test::checksumDigits(travelled, 2);
    if (checksumOff != 0) {
        const unsigned value = (std::stoul(digits, nullptr, 16) + 256 + checksumOff) & 0xFF;
        char text[4];
        std::snprintf(text, sizeof text, "%02X", value);
        digits = text;
    }
    return "(" + std::string(1, state) + travelled + digits + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: probe_answer_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder seeds(argv[1]);
    const std::string configuration = "(0A120A0123456789AB01020304051010203XY)";
    constexpr std::uint16_t kLargest = qel::core::monitor::LinkStep::kLargestProbeCount;
    const std::uint16_t counts[] = {0, 1, kLargest, std::uint16_t(kLargest + 1), 0xFFFE, 0xFFFF};
    int n = 0;
    const auto write = [&](const std::string& what, const std::string& bytes) {
        seeds.write(std::to_string(n++) + "-" + what, bytes);
    };
    for (const bool known : {false, true}) {
        const std::string asked = known ? configuration : std::string();
        for (const std::uint16_t count : counts) {
            for (const bool pair : {false, true}) {
                std::vector<std::uint16_t> probe{count};
                std::string whole = asked + dumpAnswer(count);
                if (pair) {
                    // The second dump's count is the next one up, as the link chooses them.
                    const auto next = static_cast<std::uint16_t>(count + 1);
                    probe.push_back(next);
                    whole += dumpAnswer(next);
                }
                const std::string name = std::string(known ? "configured-" : "") + (pair ? "pair-" : "") +
                                         std::to_string(count);
                write(name, input(asked, probe, whole));
                write(name + "-short", input(asked, probe, whole.substr(0, whole.size() - 1)));
                write(name + "-behind-owed", input(asked, probe, "x!~" + dumpAnswer(count) + whole));
                // The last dump mended: its checksum off by one, its state a refusal.
                const std::uint16_t last = probe.back();
                const std::string front = whole.substr(0, whole.size() - dumpAnswer(last).size());
                for (const int off : {-1, 1})
                    write(name + "-checksum" + std::to_string(off), input(asked, probe, front + dumpAnswer(last, off)));
                write(name + "-state", input(asked, probe, front + dumpAnswer(last, 0, '1')));
            }
        }
    }
    // The configuration reply with each byte changed in turn, the status
    // characters among them.
    const std::string whole = configuration + dumpAnswer(1);
    for (std::size_t i = 0; i < configuration.size(); ++i) {
        std::string changed = whole;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        write("configuration-byte" + std::to_string(i), input(configuration, {1}, changed));
    }
    std::printf("probe_answer_edge_seeds: %zu seeds\n", seeds.count());
    return 0;
}
