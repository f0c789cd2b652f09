// Command lines of any bytes: the splitter must stay inside the line and
// hand out only trimmed, non-empty entries.
#include "targetgui/command/line_splitter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    qel::targetgui::Arguments args;
    const bool split = qel::targetgui::splitLine(
        line.data(), args, [](std::string_view word) { return word == "print"; });
    if (!split) return 0;
    if (args.argv.empty() || !args.argv[0]) std::abort();
    if (args.argv.size() > qel::targetgui::kMaxArguments + 1) std::abort();
    for (std::size_t i = 0; i < args.argv.size(); ++i) {
        const char* entry = args.argv[i];
        if (!entry) continue;
        if (entry < begin || entry >= end) std::abort();
        const std::size_t length = std::strlen(entry);
        if (entry + length >= end) std::abort();
        // Whole-rest entries keep their blanks; split ones are trimmed.
        const bool whole = i == 1 && std::strcmp(args.argv[0], "print") == 0;
        if (!whole && (length == 0 || entry[0] == ' ' || entry[length - 1] == '\t')) std::abort();
    }
    return 0;
}
