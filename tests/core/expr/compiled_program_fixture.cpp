/*
 * Builds the expression tests' small programs with gcc or g++ and gets gdb's values to compare
 * with. Each program function calls build once, which runs the compiler through the shell in a
 * temporary folder owned by this process, and keeps the path for later calls. gdbValues hands its
 * expressions to gdbPrinted and turns each printed text into a number. A failed compile or an
 * unreadable text comes back as an empty optional, so the caller decides what it means.
 */
#include "compiled_program_fixture.h"
#include "gdb_print_fixture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

namespace qel::test {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> run(const std::string& command) {
    // In the tools' own language their output would not parse.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("LC_ALL=C; export LC_ALL; " + command).c_str(), "r"), ::pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    // release() gives up the pipe first, so it is closed once, here, where the exit status can be
    // seen; a nonzero status discards the output.
    if (::pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

// The process id in the name keeps test processes running side by side out of each other's folder.
struct BuildFolder {
    fs::path path = fs::temp_directory_path() / ("qelvar_expr_" + std::to_string(::getpid()));
    BuildFolder() { fs::create_directories(path); }
    ~BuildFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const BuildFolder& folder() {
    static const BuildFolder f;
    return f;
}

std::optional<fs::path> build(const std::string& compiler, const std::string& sources,
                              const std::string& name) {
    const fs::path out = folder().path / name;
    const std::string command = "cd '" + folder().path.string() + "' && " + compiler +
                                " -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
                                "-Wl,-Ttext=0x10000 -Wl,--build-id=none " +
                                sources + " -o '" + out.string() + "' 2>/dev/null";
    if (!run(command)) return std::nullopt;
    return out;
}

// Already in shell quotes: for a command line, not for opening the file.
std::string fixture(const char* name) {
    return "'" + std::string(QELVAR_SOURCE_DIR) + "/tests/core/expr/fixtures/" + name + "'";
}

// "65 'A'", "-5", "0x13048 <gstr> \"hello\"", "(int *) 0x804a010 <grid+12>",
// "(int &) @0x804c010: 9".
std::optional<std::int64_t> printedNumber(const std::string& text) {
    try {
        // References come first: "(int &) @0x804c010: 9" also starts with a bracket and holds 0x,
        // so the later branch would return the address instead of 9.
        if (const std::size_t at = text.find("@0x"); at != std::string::npos) {
            const std::size_t colon = text.find(": ", at);
            if (colon == std::string::npos) return std::nullopt;
            return std::stoll(text.substr(colon + 2));
        }
        if (text.rfind("0x", 0) == 0) return static_cast<std::int64_t>(std::stoull(text, nullptr, 16));
        if (!text.empty() && text[0] == '(') {
            const std::size_t hex = text.find("0x");
            if (hex == std::string::npos) return std::nullopt;
            return static_cast<std::int64_t>(std::stoull(text.substr(hex), nullptr, 16));
        }
        return std::stoll(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// A failed build is kept too, so it is not tried again in this process.
std::optional<fs::path> shapesProgram() {
    static const auto built = build("gcc", fixture("shapes.c") + " " + fixture("other.c"), "shapes.elf");
    return built;
}

std::optional<fs::path> unitsProgram() {
    static const auto built =
        build("gcc", fixture("units_main.c") + " " + fixture("units_channels.c"), "units.elf");
    return built;
}

// Exceptions and RTTI need the C++ runtime, which -nostdlib leaves out of the link.
std::optional<fs::path> classesProgram() {
    static const auto built =
        build("g++ -fno-exceptions -fno-rtti", fixture("classes.cpp"), "classes.elf");
    return built;
}

std::vector<std::optional<std::int64_t>> gdbValues(const fs::path& program,
                                                   const std::vector<std::string>& expressions) {
    std::vector<std::optional<std::int64_t>> values;
    for (const auto& text : gdbPrinted(program, expressions, ""))
        values.push_back(text ? printedNumber(*text) : std::nullopt);
    return values;
}

}  // namespace qel::test
