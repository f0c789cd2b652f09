#include "tests/host/gui/sanitizer_report.h"

namespace qel::host::test {
namespace {

// The part of a report's line worth a failure's name: the registers and the
// program counter differ from run to run and say nothing to a reader.
std::string_view withoutRegisters(std::string_view line) {
    for (std::string_view tail : {" (pc ", " at pc ", " (pid="})
        if (const auto at = line.find(tail); at != std::string_view::npos) line = line.substr(0, at);
    return line;
}

// "==12==ERROR: AddressSanitizer: ..." or "WARNING: ThreadSanitizer: ...":
// from the sanitizer's name on.
std::optional<std::string_view> headline(std::string_view line) {
    for (std::string_view kind : {"ERROR: ", "WARNING: "}) {
        const auto at = line.find(kind);
        if (at == std::string_view::npos) continue;
        const std::string_view rest = line.substr(at + kind.size());
        const auto name = rest.find("Sanitizer: ");
        if (name == std::string_view::npos || rest.find(' ') < name) continue;
        return withoutRegisters(rest);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> sanitizerReport(std::string_view output) {
    constexpr std::string_view kRuntimeError = ": runtime error: ";
    while (!output.empty()) {
        const auto end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
        if (const auto found = headline(line)) return std::string(*found);
        // "x.cpp:12:5: runtime error: division by zero"
        if (const auto at = line.find(kRuntimeError); at != std::string_view::npos && at > 0)
            return std::string(line.substr(at + 2)) + " (" + std::string(line.substr(0, at)) + ")";
    }
    return std::nullopt;
}

}  // namespace qel::host::test
