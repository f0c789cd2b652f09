/*
 * Builds a small C program with the system's gcc and reads back what gdb and objdump say about the
 * result. Each tool runs through runQuiet, which collects its standard output and leaves its
 * standard error in a file under one folder per process; the callers read that file and then
 * remove it. A tool that fails is reported in the error text of the returned struct. Builds are
 * kept for the life of the process, while gdb and objdump run again on each call.
 */
#include "tests/support/firmware_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace qel::test {
namespace fs = std::filesystem;
namespace {

// Standard output of a shell command in the C locale, its standard error
// beside it in `errors`; false when the command failed.
bool runQuiet(const std::string& command, std::string& out, const fs::path& errors) {
    // Exported rather than set ahead of the command, because a caller may pass a list such as cd
    // and then gcc, and the setting has to reach the programs after the first.
    const std::string full = "LC_ALL=C; export LC_ALL; " + command + " 2>'" + errors.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(full.c_str(), "r"), ::pclose);
    if (!pipe) return false;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    // The exit status comes from pclose, so the pipe is released first; otherwise the deleter
    // would close it a second time.
    const int status = ::pclose(pipe.release());
    return status == 0;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

struct BuildFolder {
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path path = fs::temp_directory_path() / ("qelvar_firmware_" + std::to_string(::getpid()));
    BuildFolder() { fs::create_directories(path); }
    ~BuildFolder() {
        // The overload with an error code reports a failure instead of throwing, as an exception
        // must not leave a destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    BuildFolder(const BuildFolder&) = delete;
    BuildFolder& operator=(const BuildFolder&) = delete;
};

BuildFolder& folder() {
    // Made on first use and destroyed at normal exit, which removes the built files.
    static BuildFolder f;
    return f;
}

constexpr const char* kUnits[] = {"main.c", "motor.c", "ring.c", "sensor.c", "comms.c", "util.c"};

// Each answer of a gdb run ends at this line.
constexpr const char* kAnswerEnd = "--qelvar-answer-end--";

}  // namespace

const char* firmwareLevelFlag(FirmwareLevel level) {
    switch (level) {
    case FirmwareLevel::O0: return "-O0";
    case FirmwareLevel::O1: return "-O1";
    case FirmwareLevel::O2: return "-O2";
    case FirmwareLevel::Os: return "-Os";
    }
    return "-O0";
}

fs::path firmwareSources() { return fs::path(QELVAR_SOURCE_DIR) / "tests" / "support" / "firmware"; }

// The returned reference stays valid while further builds are added, because a std::map does not
// move its elements. A failed build is stored as well, so gcc is not tried again for the same key.
const FirmwareProgram& firmwareProgram(FirmwareLevel level, FirmwareNaming naming, FirmwareDwarf dwarf) {
    static std::map<std::tuple<FirmwareLevel, FirmwareNaming, FirmwareDwarf>, FirmwareProgram> built;
    const auto key = std::make_tuple(level, naming, dwarf);
    if (auto it = built.find(key); it != built.end()) return it->second;
    const std::string flag = firmwareLevelFlag(level);
    // Indexed by the value of FirmwareNaming, so the order must follow the enum. O2, Absolute and
    // GccDefault together give firmware-O2-absolute-gcc.elf.
    static const char* const kNamingSuffix[] = {"", "-parent", "-absolute"};
    FirmwareProgram program;
    const bool strict = dwarf == FirmwareDwarf::Strict;
    program.path = folder().path / ("firmware" + flag + kNamingSuffix[static_cast<int>(naming)] +
                                    (strict ? "" : "-gcc") + ".elf");
    // The example's flags: a freestanding program at the target's addresses.
    // Strict DWARF 2 cannot tell where a unit whose code lies in two
    // sections is, and gcc then writes its location lists against the wrong
    // base; such a build keeps each function's code in one piece.
    std::string command = "gcc -m32 " + flag + " -gdwarf-2" +
                          (strict ? " -gstrict-dwarf -fno-reorder-blocks-and-partition" : "") +
                          " -fno-pie -no-pie -fno-asynchronous-unwind-tables"
                          " -ffreestanding -nostdlib -static -Wl,-e,main -Wl,-Ttext=0x10000 -Wl,--build-id=none";
    const fs::path sources = firmwareSources();
    for (const char* unit : kUnits) {
        switch (naming) {
        case FirmwareNaming::Own: command += std::string(" ") + unit; break;
        case FirmwareNaming::FromParent:
            command += " " + quoted((sources.filename() / unit).string());
            break;
        case FirmwareNaming::Absolute: command += " " + quoted((sources / unit).string()); break;
        }
    }
    command += " -o " + quoted(program.path.string());
    // gcc has to run in the folder the unit names are relative to: the parent for
    // firmware/motor.c, the source folder itself for motor.c.
    const fs::path from = naming == FirmwareNaming::FromParent ? sources.parent_path() : sources;
    const fs::path errors = folder().path / "gcc.err";
    std::string out;
    // The messages are copied into the error here, before their file is removed below.
    if (!runQuiet("cd " + quoted(from.string()) + " && " + command, out, errors))
        program.error = "gcc could not build the firmware (" + command + "): " + fileText(errors);
    std::error_code ignored;
    fs::remove(errors, ignored);
    return built.emplace(key, std::move(program)).first->second;
}

GdbAnswers askGdb(const fs::path& program, const std::vector<std::string>& commands) {
    GdbAnswers result;
    std::string command = "gdb -batch -nx -q";
    // Wide output on one line, whatever the terminal.
    for (const char* setting : {"set width 0", "set height 0", "set pagination off", "set print pretty off"})
        command += " -ex " + quoted(setting);
    // An echo after each command marks where its output ends, so that answers of many lines or of
    // none can be told apart. gdb itself turns the \n into a line break.
    for (const std::string& c : commands)
        command += " -ex " + quoted(c) + " -ex " + quoted(std::string("echo ") + kAnswerEnd + "\\n");
    // With no input to read, gdb cannot wait for a reply from the terminal.
    command += " " + quoted(program.string()) + " </dev/null";
    const fs::path errors = folder().path / ("gdb" + std::to_string(::getpid()) + ".err");
    std::string out;
    const bool ran = runQuiet(command, out, errors);
    const std::string errorText = fileText(errors);
    std::error_code ignored;
    fs::remove(errors, ignored);
    // A failed run that printed something is still split into answers; the count at the end then
    // tells whether one is missing.
    if (!ran && out.empty()) {
        result.error = "gdb gave no answers (" + command + "): " + errorText;
        return result;
    }
    std::istringstream lines(out);
    std::string line, answer;
    while (std::getline(lines, line)) {
        if (line == kAnswerEnd) {
            if (!answer.empty() && answer.back() == '\n') answer.pop_back();
            if (answer.rfind('$', 0) == 0) {
                // Drops the history number, so "$1 = 42" becomes "42" and an answer does not
                // depend on how many values were printed before it.
                if (const std::size_t eq = answer.find(" = "); eq != std::string::npos) answer.erase(0, eq + 3);
            }
            result.answers.push_back(answer);
            answer.clear();
            continue;
        }
        answer += line + "\n";
    }
    if (result.answers.size() != commands.size())
        result.error = "gdb answered " + std::to_string(result.answers.size()) + " of " +
                       std::to_string(commands.size()) + " commands: " + errorText;
    return result;
}

GdbLocations gdbFunctionLocations(const fs::path& program, const std::string& function) {
    GdbLocations locations;
    // A result without an error holds one answer per command, so answers[1] below is the listing
    // from info breakpoints.
    const GdbAnswers gdb = askGdb(program, {"break " + function, "info breakpoints"});
    if (!gdb) {
        locations.error = gdb.error;
        return locations;
    }
    // "1       breakpoint     keep y   0x00010030 in flash_erase at flash.c:8", or one
    // "1.1 ... 0x... in ..." row a location.
    const std::regex row("0x([0-9a-f]+) in " + function + " at ");
    // Group 1 holds the digits without their prefix: 0x00010030 is matched as 00010030 and read in
    // base 16.
    for (std::sregex_iterator m(gdb.answers[1].begin(), gdb.answers[1].end(), row), end; m != end; ++m)
        locations.addresses.push_back(static_cast<std::uint32_t>(std::stoul((*m)[1], nullptr, 16)));
    if (locations.addresses.empty()) locations.error = "gdb gave no location: " + gdb.answers[1];
    return locations;
}

StatementRows statementRows(const fs::path& program) {
    StatementRows rows;
    const fs::path errors = folder().path / ("objdump" + std::to_string(::getpid()) + ".err");
    std::string out;
    const bool ran = runQuiet("objdump --dwarf=decodedline " + quoted(program.string()), out, errors);
    const std::string errorText = fileText(errors);
    std::error_code ignored;
    fs::remove(errors, ignored);
    if (!ran) {
        rows.error = "objdump could not decode the line table: " + errorText;
        return rows;
    }
    std::set<std::uint32_t> seen;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "main.c   32   0x10000   [view]   x": a statement row.
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        // Drops headings and other rows: a statement row has at least four words, an address as
        // the third and the mark x as the last.
        if (words.size() < 4 || words.back() != "x" || words[2].rfind("0x", 0) != 0) continue;
        const auto address = static_cast<std::uint32_t>(std::stoul(words[2], nullptr, 16));
        // Several rows may share one address; insert succeeds for the first alone, so the list
        // keeps the table's order without repeats.
        if (seen.insert(address).second) rows.addresses.push_back(address);
    }
    if (rows.addresses.empty()) rows.error = "objdump listed no statement row: " + out.substr(0, 400);
    return rows;
}

}  // namespace qel::test
