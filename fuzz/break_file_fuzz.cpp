// Random bytes as a breakpoint file, a script listing and a command history
// file: the breakpoint lines that were understood write out as lines that
// all read back, listing lines stay within a command's length and the
// history within its hundred entries.
#include "fuzz/fuzz_input_file.h"
#include "host/srcwin/break_file.h"
#include "host/srcwin/command_history.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/script_listing.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qel::host::BreakFileContents read = qel::host::parseBreakFile(text);
    std::string written;
    for (const auto& entry : read.entries) written += qel::host::formatBreakLine(entry);
    const qel::host::BreakFileContents again = qel::host::parseBreakFile(written);
    if (again.entries.size() != read.entries.size() || !again.skippedLines.empty()) std::abort();

    const std::string& file = qel::fuzz::writeInputFile(data, size);
    // The file read line by line reads as the same text parsed whole.
    std::string failure;
    const auto fromFile = qel::host::readBreakFile(file, failure);
    if (!fromFile || (size < qel::host::kMaxBreakLine && fromFile->entries != read.entries)) std::abort();
    qel::host::ScriptListing listing;
    if (!listing.load(file, failure) || listing.lines().empty()) std::abort();
    for (const auto& line : listing.lines()) {
        if (line.size() > qel::host::kMaxScriptLine) std::abort();
    }
    qel::host::CommandHistory history;
    if (!history.load(file, 1000).empty()) std::abort();
    if (history.size() > qel::host::kMaxHistoryEntries) std::abort();
    return 0;
}
