// Random bytes as a breakpoint file, a script listing and a command history
// file: the breakpoint lines that were understood write out as lines that
// all read back, listing lines stay within a command's length and the
// history within its hundred entries.
#include "host/srcwin/break_file.h"
#include "host/srcwin/command_history.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/script_listing.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& fileName() {
    static const std::string name = [] {
        char pattern[] = "/tmp/qelvar-brk-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qel::host::BreakFileContents read = qel::host::parseBreakFile(text);
    std::string written;
    for (const auto& entry : read.entries) written += qel::host::formatBreakLine(entry);
    const qel::host::BreakFileContents again = qel::host::parseBreakFile(written);
    if (again.entries.size() != read.entries.size() || !again.skippedLines.empty()) std::abort();

    {
        std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    qel::host::ScriptListing listing;
    if (!listing.load(fileName()) || listing.lines().empty()) std::abort();
    for (const auto& line : listing.lines()) {
        if (line.size() > qel::host::kMaxScriptLine) std::abort();
    }
    qel::host::CommandHistory history;
    history.load(fileName(), 1000);
    if (history.size() > qel::host::kMaxHistoryEntries) std::abort();
    return 0;
}
