// Writes the automation fuzz target's edge seeds into the folder named on
// its command line: for every method and each of its numeric inputs, one
// input of binary calls (automation_message_fuzz.cpp) giving that input
// each number of the edge table in turn, the others plain. The replay in
// the ordinary build then calls every method with every edge number, and
// the fuzzer starts from calls that already reach each method's checks.
#include "host/frame/automation/automation_method_table.h"
#include "tests/support/automation_edge_inputs.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <variant>

namespace {

namespace fs = std::filesystem;
namespace automation = qel::host::automation;
namespace edges = qel::test::automation_edges;

void word(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
}

// A length byte and the bytes, as the target reads texts and blocks.
void counted(std::string& out, const std::string& bytes) {
    out += char(bytes.size());
    out += bytes;
}

void encode(std::string& out, const edges::Input& input) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int64_t>) {
                word(out, std::uint32_t(v));
            } else if constexpr (std::is_same_v<V, std::string>) {
                counted(out, v);
            } else if constexpr (std::is_same_v<V, std::vector<std::int32_t>>) {
                out += char(v.size());
                for (const std::int32_t n : v) word(out, std::uint32_t(n));
            } else {
                counted(out, v.bytes);
            }
        },
        input);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: automation_edge_seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "automation_edge_seeds: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (std::size_t index = 0; index < automation::kMethodTable.size(); ++index) {
        const automation::MethodRow& row = automation::kMethodTable[index];
        for (std::size_t which = 0; edges::inputsWith(row, which, 0); ++which) {
            // The first byte's top bits 01 make the rest binary calls.
            std::string seed(1, char(0x40));
            for (const std::int64_t number : edges::kNumbers) {
                seed += char(index);
                const auto inputs = edges::inputsWith(row, which, number);
                for (const edges::Input& input : *inputs) encode(seed, input);
            }
            const fs::path file = folder / ("edge-" + std::string(row.name) + "-" + std::to_string(which));
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(seed.data(), std::streamsize(seed.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "automation_edge_seeds: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
