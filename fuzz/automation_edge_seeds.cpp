// Writes the automation fuzz target's edge seeds into the folder named on
// its command line: for every method and each of its numeric inputs, one
// input of binary calls (automation_message_fuzz.cpp) giving that input
// each number of the edge table in turn, the others plain. The replay in
// the ordinary build then calls every method with every edge number, and
// the fuzzer starts from calls that already reach each method's checks.
// And a frame of socket bytes whose length field takes its edges (0, the
// longest body, one past it, its 32-bit ends), with more body bytes behind
// it than the longest, so that a length one past is read whole.
#include "fuzz/field_edges.h"
#include "fuzz/seed_folder.h"
#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/quick_request_reader.h"
#include "tests/support/automation_edge_inputs.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

namespace {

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
    qel::fuzz::SeedFolder seeds(argv[1]);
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
            seeds.write("edge-" + std::string(row.name) + "-" + std::to_string(which), seed);
        }
    }
    // A request padded with blanks to one byte past the longest body, the
    // length announcing the longest; the first byte 0 gives the rest as
    // socket bytes, read at once.
    std::string frame;
    for (int shift = 24; shift >= 0; shift -= 8) frame += char((automation::kMaxMessage >> shift) & 0xFF);
    frame += R"({"id":1,"method":"Get_PC"})";
    frame.resize(4 + automation::kMaxMessage + 1, ' ');
    const qel::fuzz::FieldTable length{{"length", 0, 4, qel::fuzz::Encoding::Big, automation::kMaxMessage}};
    const std::uint8_t raw[] = {0};
    seeds.write("frame", std::string(1, char(raw[0])) + frame);
    qel::fuzz::writeFieldEdges(seeds, "frame",
                               std::span(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()), length,
                               raw);
    // Frames back to back, the first of each pair of an edge length (empty,
    // and the longest body), so that a body read one past its length takes
    // the next frame's first byte with it.
    const auto framed = [](const std::string& body) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8) out += char((body.size() >> shift) & 0xFF);
        return out + body;
    };
    const std::string call = framed(R"({"id":2,"method":"Get_PC"})");
    seeds.write("frames-empty-then-call", std::string(1, '\0') + framed("") + call);
    std::string longest = R"({"id":1,"method":"Get_PC"})";
    longest.resize(automation::kMaxMessage, ' ');
    seeds.write("frames-longest-then-call", std::string(1, '\0') + framed(longest) + call);
    // An empty frame and a call, the first read ending inside either's
    // length (the first byte gives where), so that a length taken before
    // its four bytes are there shows.
    const std::string pair = framed("") + call;
    for (const std::size_t cut : {1, 2, 3, 5, 6, 7})
        seeds.write("frames-cut-at-" + std::to_string(cut), std::string(1, char(cut)) + pair);
    // Requests of the quick reader's shape, one a line (first byte's top bit
    // set): empty, at its longest and one past (padded with blanks), and its
    // integers at their edges in the id, the slot and the parameters.
    std::string lines(1, char(0x80));
    lines += "\n";
    for (const std::size_t size : {automation::kQuickRequestLimit - 1, automation::kQuickRequestLimit,
                                   automation::kQuickRequestLimit + 1}) {
        std::string request = R"({"id":1,"method":"Get_Mem","params":[4096,1]})";
        request.insert(1, size - request.size(), ' ');
        lines += request + "\n";
    }
    for (const std::int64_t number : edges::kNumbers) {
        const std::string n = std::to_string(number);
        lines += R"({"id":)" + n + R"(,"method":"Get_Mem","params":[)" + n + "," + n + "]}\n";
        lines += R"({"id":")" + n + R"(","slot":)" + n + R"(,"params":[)" + n + "]}\n";
    }
    for (const char* digits : {"9999999999", "99999999999", "-9999999999", "4294967296", "-2147483649", "-0", "01"})
        lines += std::string(R"({"id":)") + digits + R"(,"method":"Get_Mem","params":[)" + digits + ",1]}\n";
    seeds.write("quick-requests", lines);
    return 0;
}
