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
//   text is at each end of its range and one past it;
// - each number also one past its own value, where the sample's value is a
//   last index, a count or a size that holds, and a number small enough to
//   be a bit's index or a shift at the last bit of 8, 16 and 32 and one
//   past it. The digits that end a name ("bit3", "R7") are such a number
//   too, and a name counted by the number before it ("4 bit3") keeps its
//   count right as it grows. A name's number takes 0, the edges of its own
//   value and of the bits, a number past 32 bits and none; the later names
//   of a stem ("wp001" after "wp000") only one past their own value.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
// A name's number ("bit3", "cwp2"): none, 0 and past 32 bits.
constexpr std::string_view kNameEdges[] = {"", "0", "4294967296"};
// The last bit of a byte, a 16-bit and a 32-bit word and one past it, for
// numbers that could index a bit.
constexpr unsigned long long kBitEdges[] = {7, 8, 15, 16, 31, 32};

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
    // The name whose end it is ("bit3"), where it starts.
    std::optional<std::size_t> name;
};

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The numbers that stand as words of their own: "R0L" holds none, "-1",
// "0x1F", "00FF00" and "12" are one each; and the decimal digits that end a
// name ("bit3", "R7").
std::vector<Number> numbersOf(const std::string& text) {
    std::vector<Number> found;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isDigit(text[at]) && at > 0 && isLetter(text[at - 1])) {
            std::size_t start = at;
            while (start > 0 && isWordCharacter(text[start - 1])) --start;
            std::size_t end = at;
            while (end < text.size() && isDigit(text[end])) ++end;
            if (isLetter(text[start]) && (end == text.size() || !isWordCharacter(text[end])))
                found.push_back({at, at, end, false, start});
            at = end;
            continue;
        }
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

// The text up to a name's digits at `digits`, the name starting at `start`;
// where the number before it counts the name's characters ("4 bit3"), that
// count grows by `longer` with the name.
std::string countedName(const std::string& text, std::size_t start, std::size_t digits, std::ptrdiff_t longer) {
    std::size_t countEnd = start;
    while (countEnd > 0 && text[countEnd - 1] == ' ') --countEnd;
    std::size_t countBegin = countEnd;
    while (countBegin > 0 && isDigit(text[countBegin - 1])) --countBegin;
    std::size_t nameEnd = digits;
    while (nameEnd < text.size() && isWordCharacter(text[nameEnd])) ++nameEnd;
    if (countEnd == start || countBegin == countEnd || (countBegin > 0 && isWordCharacter(text[countBegin - 1])) ||
        std::strtoull(text.substr(countBegin, countEnd - countBegin).c_str(), nullptr, 10) != nameEnd - start)
        return text.substr(0, digits);
    return text.substr(0, countBegin) + std::to_string(std::ptrdiff_t(nameEnd - start) + longer) +
           text.substr(countEnd, digits - countEnd);
}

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
    // The names of one stem ("wp000", "wp001") are read alike: the first
    // stands for the others, which take one past their own value only.
    std::vector<std::string> stems;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Number& n = numbers[i];
        bool firstOfStem = true;
        if (n.name) {
            const std::string stem = text.substr(*n.name, n.begin - *n.name);
            firstOfStem = std::find(stems.begin(), stems.end(), stem) == stems.end();
            if (firstOfStem) stems.push_back(stem);
        }
        // A hexadecimal field keeps its "0x"; a decimal one may take a sign.
        const std::string prefix = text.substr(0, n.hex ? n.digits : n.begin);
        const std::string suffix = text.substr(n.end);
        const std::string tag = name + "-number" + std::to_string(i + 1) + "-";
        const std::string digits = text.substr(n.digits, n.end - n.digits);
        std::size_t e = 0;
        const auto add = [&](std::string_view edge) {
            std::string front = prefix;
            if (n.name)
                front = countedName(text, *n.name, n.begin,
                                    std::ptrdiff_t(edge.size()) - std::ptrdiff_t(digits.size()));
            seeds.push_back({tag + std::to_string(e++), front + std::string(edge) + suffix});
        };
        const unsigned long long value = std::strtoull(digits.c_str(), nullptr, n.hex ? 16 : 10);
        char past[24];
        std::snprintf(past, sizeof past, n.hex ? "%llX" : "%llu", value + 1);
        if (digits.size() < 16) add(past);
        if (!firstOfStem) continue;
        for (const unsigned long long bit : kBitEdges) {
            if (value > 32 || bit == value || bit == value + 1) continue;
            char edge[8];
            std::snprintf(edge, sizeof edge, n.hex ? "%llX" : "%llu", bit);
            add(edge);
        }
        if (n.name) {
            for (std::string_view edge : kNameEdges) add(edge);
        } else if (n.hex) {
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
