// Random bytes as the record a second instance sends and as the program's
// command line: both come from outside the running debugger.
#include "host/frame/app/command_line.h"
#include "host/frame/app/hand_over_record.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> record(data, data + size);
    if (const auto request = qel::host::decodeHandOver(record)) {
        // What was accepted travels again unchanged.
        const auto again = qel::host::decodeHandOver(qel::host::encodeHandOver(*request));
        if (!again || again->loadFile != request->loadFile || again->editFile != request->editFile ||
            again->editFlag != request->editFlag || again->editLine != request->editLine)
            std::abort();
    }
    // The program's arguments: words ended by zero bytes, as the system
    // hands them over.
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) words.emplace_back();
        else words.back().push_back(char(data[i]));
    }
    qel::host::CommandLineOptions options;
    qel::host::ParseOptions(words, options, {});
    if (options.editRequest && options.editLine == 0) std::abort();
    qel::host::startedForAutomation(words);
    return 0;
}
