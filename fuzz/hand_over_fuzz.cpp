// Random bytes as the record a second instance sends and as the program's
// command line: both come from outside the running debugger.
#include "host/frame/app/command_line.h"
#include "host/frame/app/instance_guard.h"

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
    // The command line is text up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::host::CommandLineOptions options;
    qel::host::ParseOptions(text.c_str(), options, {});
    if (options.editRequest && options.editLine == 0) std::abort();
    qel::host::startedForAutomation(text);
    return 0;
}
