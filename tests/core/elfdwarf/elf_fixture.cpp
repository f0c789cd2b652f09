/*
 * Builds small 32-bit programs with the system's gcc and g++, and turns the text that readelf and
 * objdump print about a program into records. Everything goes through runCommand, and a command
 * that fails shows up as an empty optional from the builders and as an empty list from the tool
 * readers. The built programs share one temporary folder per process and are reused by later
 * calls, so their file names must differ from one another.
 */
#include "elf_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace qel::test {

namespace fs = std::filesystem;

// Returns what the command printed, or nothing if it could not start or ended with a status other
// than 0, in which case output already read is dropped. Error output is not captured.
std::optional<std::string> runCommand(const std::string& command) {
    // In the tools' own language their output would not parse.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("LC_ALL=C; export LC_ALL; " + command).c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    // Released first so that the pointer's deleter does not close the pipe a second time; closing
    // by hand is the way to get the exit status.
    const int status = pclose(pipe.release());
    if (status != 0) return std::nullopt;
    return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// The folder of this test process's built programs, removed at exit.
struct BuildFolder {
    // The process id keeps test processes that run side by side apart. Each builder below has its
    // own BuildFolder object, but within one process they all name this same path.
    fs::path path = fs::temp_directory_path() / ("qelvar_elfdwarf_" + std::to_string(getpid()));
    BuildFolder() { fs::create_directories(path); }
    ~BuildFolder() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor that runs at exit.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

std::optional<fs::path> fixtureProgram() {
    static const BuildFolder folder;
    // Built on the first call and then remembered, a failure included: a later call does not try
    // again. The folder is declared first because the build writes into it.
    static const std::optional<fs::path> built = []() -> std::optional<fs::path> {
        const fs::path& dir = folder.path;
        const fs::path out = dir / "fixture.elf";
        const std::string sources = std::string(QELVAR_SOURCE_DIR) + "/tests/core/elfdwarf/fixtures/";
        // Single quotes let the paths hold spaces, though not a quote. The program is linked
        // without libraries at a fixed text address, and strict DWARF 2 keeps newer extensions out
        // of the debug data.
        const std::string command = "cd '" + dir.string() + "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf " +
                                    "-nostdlib -static -Wl,-Ttext=0x10000 -Wl,--build-id=none '" + sources +
                                    "main.c' '" + sources + "other.c' -o '" + out.string() + "' 2>/dev/null";
        if (!runCommand(command)) return std::nullopt;
        return out;
    }();
    return built;
}

std::optional<fs::path> classFixtureProgram() {
    static const BuildFolder folder;
    static const std::optional<fs::path> built = []() -> std::optional<fs::path> {
        const fs::path out = folder.path / "classes.elf";
        const std::string source = std::string(QELVAR_SOURCE_DIR) + "/tests/core/elfdwarf/fixtures/classes.cpp";
        // With -nostdlib no C++ runtime is linked, so exceptions and run-time type information,
        // which need its support, are turned off.
        const std::string command = "cd '" + folder.path.string() + "' && g++ -m32 -O0 -gdwarf-2 -gstrict-dwarf " +
                                    "-fno-exceptions -fno-rtti -nostdlib -static -Wl,-Ttext=0x10000 " +
                                    "-Wl,--build-id=none '" + source + "' -o '" + out.string() + "' 2>/dev/null";
        if (!runCommand(command)) return std::nullopt;
        return out;
    }();
    return built;
}

std::optional<fs::path> sharedHeaderFixture(int units, bool moved) {
    static const BuildFolder folder;
    // The name holds both parameters, for example moved3.elf, so each variant has its own file.
    const fs::path out = folder.path / ((moved ? "moved" : "shared") + std::to_string(units) + ".elf");
    // The file itself is the record of an earlier build. Unlike the two builders above, a failed
    // build is tried again on the next call.
    if (fs::exists(out)) return out;
    const std::string fixtures = std::string(QELVAR_SOURCE_DIR) + "/tests/core/elfdwarf/fixtures/";
    std::string command = "cd '" + folder.path.string() + "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf " +
                          (moved ? "-fno-merge-debug-strings " : "") +
                          "-nostdlib -static -Wl,-Ttext=0x10000 -Wl,--build-id=none";
    for (int u = 0; u < units; ++u) {
        // Units are lettered from a. Three moved units are shared/unit_a.c, moved/unit_b.c and
        // moved/unit_c_further_on.c; the first comes from the shared folder in either case.
        const std::string unit = std::string("unit_") + char('a' + u);
        // Unit c's longer name puts each of its entries a few bytes further
        // on than unit b's.
        command += " '" + fixtures +
                   (!moved || u == 0 ? "shared/" + unit + ".c" : "moved/" + unit + (u == 2 ? "_further_on.c" : ".c")) +
                   "'";
    }
    command += " -o '" + out.string() + "' 2>/dev/null";
    if (!runCommand(command)) return std::nullopt;
    return out;
}

// The name alone decides whether a file is reused: a second call with the same name and other
// units gets the first program back. It must also differ from the names the other builders use,
// such as moved3.
std::optional<fs::path> movedFixture(const std::string& name, const std::vector<std::string>& units) {
    static const BuildFolder folder;
    const fs::path out = folder.path / (name + ".elf");
    if (fs::exists(out)) return out;
    const std::string fixtures = std::string(QELVAR_SOURCE_DIR) + "/tests/core/elfdwarf/fixtures/moved/";
    std::string command = "cd '" + folder.path.string() + "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf " +
                          "-fno-merge-debug-strings -nostdlib -static -Wl,-Ttext=0x10000 -Wl,--build-id=none";
    // Units go on the command line in the caller's order, which is also the order in which the
    // linker gets them.
    for (const std::string& unit : units) command += " '" + fixtures + unit + "'";
    command += " -o '" + out.string() + "' 2>/dev/null";
    if (!runCommand(command)) return std::nullopt;
    return out;
}

std::vector<ToolSymbol> toolSymbols(const fs::path& elf) {
    std::vector<ToolSymbol> symbols;
    const auto text = runCommand("readelf -sW '" + elf.string() + "'");
    if (!text) return symbols;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        // Titles and blank lines have too few fields or fail the next test. A symbol row begins
        // with a number and a colon, as in "5:", while the column heading "Num:" has the colon but
        // no digit.
        if (!(fields >> num >> value >> size >> type >> bind >> vis >> ndx)) continue;
        if (num.empty() || num.back() != ':' || !std::isdigit(static_cast<unsigned char>(num[0]))) continue;
        // Takes the rest of the line, so a name with spaces stays whole and a symbol without a
        // name keeps an empty one.
        std::getline(fields >> std::ws, name);
        // The value is hexadecimal without a prefix. The size is read with base 0, which takes
        // both decimal and a number that starts with 0x.
        symbols.push_back({name, static_cast<std::uint32_t>(std::stoul(value, nullptr, 16)),
                           static_cast<std::uint32_t>(std::stoul(size, nullptr, 0)), type, bind, ndx});
    }
    return symbols;
}

std::vector<ToolSection> toolSections(const fs::path& elf) {
    std::vector<ToolSection> sections;
    const auto text = runCommand("readelf -SW '" + elf.string() + "'");
    if (!text) return sections;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto close = line.find(']');
        if (line.find('[') == std::string::npos || close == std::string::npos) continue;
        // Reading starts after the bracket because the index may be padded, as in "[ 1]", and
        // would then split into two words.
        std::istringstream fields(line.substr(close + 1));
        std::string name, type, addr, off, size, es, flags;
        // A section printed without a name moves the columns one to the left, so its type lands in
        // the name field.
        if (!(fields >> name >> type >> addr >> off >> size >> es)) continue;
        if (name == "Name") continue;
        // The flags column is empty for sections without flags.
        std::string rest;
        std::getline(fields, rest);
        std::istringstream restFields(rest);
        std::vector<std::string> words;
        for (std::string w; restFields >> w;) words.push_back(w);
        // Link, info and alignment always follow, so four words mean that flags come first, as in
        // "AX 0 0 16", and three mean there are none.
        if (words.size() == 4) flags = words[0];
        sections.push_back({name, static_cast<std::uint32_t>(std::stoul(addr, nullptr, 16)),
                            static_cast<std::uint32_t>(std::stoul(size, nullptr, 16)), flags});
    }
    return sections;
}

// Keeps only the rows marked x at the end, which are the statement rows; headings and other rows
// are dropped. Words are split at blanks, so source file names must not contain any.
std::vector<ToolLine> toolLines(const fs::path& elf) {
    std::vector<ToolLine> rows;
    const auto text = runCommand("objdump --dwarf=decodedline '" + elf.string() + "'");
    if (!text) return rows;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        // file line address [view] x
        if (words.size() < 4 || words.back() != "x") continue;
        // Checked before the conversions below, because std::stoul throws on a word that is not a
        // number.
        if (words[2].rfind("0x", 0) != 0) continue;
        rows.push_back({words[0], static_cast<std::uint32_t>(std::stoul(words[1])),
                        static_cast<std::uint32_t>(std::stoul(words[2], nullptr, 16))});
    }
    return rows;
}

}  // namespace qel::test
