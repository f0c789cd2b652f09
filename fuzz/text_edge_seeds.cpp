// Writes the seeds of the fuzz targets of text input: usage
// `text_edge_seeds SAMPLES OUT [SAMPLES OUT]...`, where SAMPLES is a
// target's folder of hand-written files of its format (fuzz/<target>_seeds)
// and OUT the folder beside the program that the replay and the fuzzer read.
// From each sample it makes
// the format's edges, as the seed programs of the binary formats do:
// - the sample cut one byte before each line's end, and with each line in
//   turn one byte short, so every reader that counts on a field, a separator
//   or a closing character meets its absence;
// - each number of the sample in turn replaced by each edge number of its
//   radix (0, -1, the 8-, 16-, 32- and 64-bit tops and one past them, and an
//   empty field), so every count, index, size and address read from the
//   text is at each end of its range and one past it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/seed_folder.h"

namespace {

namespace fs = std::filesystem;

// The ends of 8-, 16-, 32- and 64-bit fields and one past them, the 24-bit
// address space's, and an empty field.
constexpr std::string_view kDecimalEdges[] = {"0",          "-1",         "255",        "256",
                                              "65536",      "2147483647", "2147483648", "-2147483649",
                                              "4294967296", "18446744073709551616", ""};
constexpr std::string_view kHexEdges[] = {"0",        "FF",       "100",       "FFFF",      "FFFFFF",
                                          "1000000",  "7FFFFFFF", "80000000",  "FFFFFFFF",  "100000000",
                                          "10000000000000000", ""};
// Digits only may be hexadecimal to the reader.
constexpr std::string_view kDigitsAsHexEdges[] = {"FFFFFFFF", "100000000"};

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A number of the text: where it starts and ends, where its digits start
// (after a sign or "0x") and whether they are hexadecimal.
struct Number {
    std::size_t begin = 0;
    std::size_t digits = 0;
    std::size_t end = 0;
    bool hex = false;
};

// The numbers that stand as words of their own: "R0L" holds none, "-1",
// "0x1F", "00FF00" and "12" are one each.
std::vector<Number> numbersOf(const std::string& text) {
    std::vector<Number> found;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!isDigit(text[at]) || (at > 0 && isWordCharacter(text[at - 1]))) {
            ++at;
            continue;
        }
        Number n;
        n.begin = at > 0 && text[at - 1] == '-' ? at - 1 : at;
        n.digits = at;
        if (text[at] == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            n.digits = at + 2;
            n.hex = true;
        }
        std::size_t end = n.digits;
        while (end < text.size() && isHexDigit(text[end])) {
            if (!isDigit(text[end])) n.hex = true;
            ++end;
        }
        // A word that goes on past its digits ("2nd", "9ab_c") is no number.
        if (end < text.size() && isWordCharacter(text[end])) {
            while (end < text.size() && isWordCharacter(text[end])) ++end;
            at = end;
            continue;
        }
        n.end = end;
        found.push_back(n);
        at = end;
    }
    return found;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Seed {
    std::string name;
    std::string text;
};

// The sample itself is read from its own folder.
void addEdges(std::vector<Seed>& seeds, const std::string& name, const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t lf = text.find('\n', at);
        if (lf == std::string::npos) lf = text.size();
        // The line's end: its carriage return too, where it has one.
        const std::size_t begin = at;
        const std::size_t end = lf > at && text[lf - 1] == '\r' ? lf - 1 : lf;
        at = lf + 1;
        if (end == begin) continue;
        const std::string tag = "-line" + std::to_string(lines + 1);
        seeds.push_back({name + tag + "-cut", text.substr(0, end - 1)});
        seeds.push_back({name + tag + "-short", text.substr(0, end - 1) + text.substr(end)});
    }
    const std::vector<Number> numbers = numbersOf(text);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Number& n = numbers[i];
        // A hexadecimal field keeps its "0x"; a decimal one may take a sign.
        const std::string prefix = text.substr(0, n.hex ? n.digits : n.begin);
        const std::string suffix = text.substr(n.end);
        const std::string tag = name + "-number" + std::to_string(i + 1) + "-";
        std::size_t e = 0;
        const auto add = [&](std::string_view edge) {
            seeds.push_back({tag + std::to_string(e++), prefix + std::string(edge) + suffix});
        };
        if (n.hex) {
            for (std::string_view edge : kHexEdges) add(edge);
        } else {
            for (std::string_view edge : kDecimalEdges) add(edge);
            for (std::string_view edge : kDigitsAsHexEdges) add(edge);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: text_edge_seeds SAMPLES OUT [SAMPLES OUT]...\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::error_code error;
        std::vector<fs::path> samples;
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[i], error))
            if (entry.is_regular_file(error)) samples.push_back(entry.path());
        if (error || samples.empty()) {
            std::fprintf(stderr, "text_edge_seeds: no samples in %s\n", argv[i]);
            return 1;
        }
        std::sort(samples.begin(), samples.end());
        std::vector<Seed> seeds;
        for (const fs::path& sample : samples) addEdges(seeds, sample.filename().string(), readText(sample));
        qel::fuzz::SeedFolder folder(argv[i + 1]);
        for (const Seed& seed : seeds) folder.write(seed.name, seed.text);
    }
    return 0;
}
