// Writes the shortcut-key file target's seeds into the folder named on its
// command line, made by the file's own writer: an empty table, one binding
// with every field at its bottom and at its top, and three bindings; each
// written whole and cut one byte short of each binding's end, then with its
// count one past its bindings, at the short count's top (0xFFFE) and in the
// long form (0xFFFF and a 32-bit count) at its bindings, one past them and
// at the top.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/seed_folder.h"
#include "host/frame/shortcuts/shortcut_file.h"

namespace {

constexpr std::size_t kBindingSize = 24;

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void writeTable(qel::fuzz::SeedFolder& seeds, const std::string& name, const ShortcutTable& table) {
    const std::vector<std::uint8_t> bytes = qel::host::encodeShortcuts(table);
    // The count's two bytes come right before the bindings.
    const std::size_t countAt = bytes.size() - table.size() * kBindingSize - 2;
    std::vector<std::size_t> cuts{countAt + 1};
    for (std::size_t i = 1; i <= table.size(); ++i) cuts.push_back(countAt + 2 + i * kBindingSize - 1);
    seeds.writeCuts(name, bytes, cuts);

    const auto withCount = [&](std::uint16_t count) {
        std::vector<std::uint8_t> copy = bytes;
        put16(copy, countAt, count);
        return copy;
    };
    seeds.write(name + "-count-one-past", withCount(static_cast<std::uint16_t>(table.size() + 1)));
    seeds.write(name + "-count-short-top", withCount(0xFFFE));
    int n = 0;
    for (const std::uint32_t count : {static_cast<std::uint32_t>(table.size()),
                                      static_cast<std::uint32_t>(table.size() + 1), 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> copy = withCount(0xFFFF);
        const std::uint8_t longCount[] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                          static_cast<std::uint8_t>(count >> 16),
                                          static_cast<std::uint8_t>(count >> 24)};
        copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(countAt + 2), std::begin(longCount),
                    std::end(longCount));
        seeds.write(name + "-long-count-" + std::to_string(n++), copy);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shortcut_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder seeds(argv[1]);
    writeTable(seeds, "empty", {});
    writeTable(seeds, "bottom", {{0, CAccelData(0, 0, 0, 0, 0)}});
    writeTable(seeds, "top", {{0xFFFFFFFFu, CAccelData(0xFFFF, 0xFFFFFFFFu, 0xFFFF, 7, 0xFFFFFFFFu)}});
    writeTable(seeds, "three", {{0x0241, CAccelData(100, 1, 'A', 2, 0)},
                                {0x0170, CAccelData(101, 2, 0x70, 1, 0)},
                                {0x0C2E, CAccelData(102, 3, 0x2E, 4, 8)}});
    std::printf("shortcut_edge_seeds: %zu seeds\n", seeds.count());
    return 0;
}
