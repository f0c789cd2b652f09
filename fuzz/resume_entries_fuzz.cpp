// Random bytes as the settings file's "Resume" section, read as the frame and
// the windows read it at start-up: the list of windows to reopen, the main
// frame's placement and every window's placement and tool-bar state. What
// parses must write back as a text that parses to the same values.
#include "fuzz/fuzz_input_file.h"
#include "host/frame/mainframe/close_sequence.h"
#include "host/frame/resume/resume_windows.h"
#include "host/frame/views/window_placement.h"
#include "platform/settings/ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using qel::fuzz::check;

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto doc =
        qel::settings::IniDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string ids = doc.value("Resume", "WindowID").value_or("");
    // Only commands below 0x9000 are known here, as a router knows some.
    const auto reopen = qel::host::windowsToReopen(ids, [](std::uint32_t id) { return id < 0x9000; });
    check(reopen.size() <= ids.size());
    for (const std::uint32_t id : reopen) check(id < 0x9000);

    for (const auto& key : doc.keyNames("Resume")) {
        const std::string value = doc.value("Resume", key).value_or("");
        if (const auto frame = qel::host::parseFramePlacement(value)) {
            const auto back = qel::host::parseFramePlacement(qel::host::formatFramePlacement(*frame));
            check(back && back->values == frame->values);
        }
        if (endsWith(key, "Placement")) {
            if (const auto placement = qel::host::parsePlacement(value)) {
                const auto back = qel::host::parsePlacement(qel::host::formatPlacement(*placement));
                check(back && qel::host::formatPlacement(*back) == qel::host::formatPlacement(*placement));
            }
        }
        if (endsWith(key, "TBState")) (void)qel::host::parseIntTriple(value);
        (void)qel::host::parseIntPair(value);
    }
    return 0;
}
