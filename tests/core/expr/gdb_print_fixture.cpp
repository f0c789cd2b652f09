/*
 * Runs gdb once in batch mode over a program file and cuts its output into one text per
 * expression. gdbPrinted builds a shell command with an echoed marker and a print for each
 * expression, output runs it and gathers what it writes, and counting the markers tells which
 * expression a line answers. printedMembers takes such a text and splits a braced structure into
 * pairs, without running anything.
 */
#include "gdb_print_fixture.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

namespace qel::test {

namespace {

struct PipeCloser {
    void operator()(FILE* f) const { ::pclose(f); }
};

std::optional<std::string> output(const std::string& command) {
    // In the tools' own language their output would not parse.
    std::unique_ptr<FILE, PipeCloser> pipe(::popen(("LC_ALL=C; export LC_ALL; " + command).c_str(), "r"));
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), n);
    // Releasing the pipe first keeps the deleter from closing the stream a second time. A non-zero
    // exit status discards the text already read.
    if (::pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

// A text inside single quotes of the shell: each quote of its own ends the
// quoted run, stands escaped, and starts the next ('file.c'::name).
std::string shellQuoted(const std::string& text) {
    std::string quoted;
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
}

}  // namespace

std::vector<std::optional<std::string>> gdbPrinted(const std::filesystem::path& program,
                                                   const std::vector<std::string>& expressions,
                                                   const std::string& format) {
    // A marker line before each answer keeps a refused one from shifting
    // the others.
    std::string command = "gdb -batch -nx";
    const std::string print = format.empty() ? "print " : "print/" + format + " ";
    for (const std::string& e : expressions)
        command += " -ex 'echo @@\\n' -ex '" + print + shellQuoted(e) + "'";
    command += " '" + program.string() + "' 2>&1";
    // Each entry starts as nothing, so a failed run or a refused expression still leaves one entry
    // per expression, in order.
    std::vector<std::optional<std::string>> texts(expressions.size());
    const std::optional<std::string> out = output(command);
    if (!out) return texts;
    std::istringstream lines(*out);
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
        if (line == "@@") {
            ++index;
            continue;
        }
        const std::size_t eq = line.find(" = ");
        // Index is 0 until the first marker, so text printed before it is dropped. Error messages
        // share the stream but lack the leading $, so their entry stays empty.
        if (index == 0 || index > texts.size() || line.empty() || line[0] != '$' ||
            eq == std::string::npos)
            continue;
        // Only the first " = " is cut at: "$1 = {id = 7}" gives "{id = 7}".
        texts[index - 1] = line.substr(eq + 3);
    }
    return texts;
}

std::vector<std::pair<std::string, std::string>> printedMembers(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> members;
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return members;
    const std::string inner = text.substr(1, text.size() - 2);
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string item = inner.substr(start, end - start);
        const std::size_t eq = item.find(" = ");
        if (eq != std::string::npos) members.emplace_back(item.substr(0, eq), item.substr(eq + 3));
    };
    // Only a comma and space outside nested braces and quotes end a member: "{a = 1, b = {c = 2, d
    // = 3}}" gives a with "1" and b with "{c = 2, d = 3}".
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '\'' || c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '{') ++depth;
        if (c == '}') --depth;
        if (depth == 0 && c == ',' && i + 1 < inner.size() && inner[i + 1] == ' ') {
            take(i);
            start = i + 2;
        }
    }
    // No comma follows the last member, so it is taken after the loop.
    take(inner.size());
    return members;
}

}  // namespace qel::test
