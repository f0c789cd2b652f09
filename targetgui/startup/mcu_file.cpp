#include "targetgui/startup/mcu_file.h"

#include "platform/system/unique_file.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/settings/port_settings.h"
#include "targetgui/settings/settings_store.h"
#include "platform/system/regular_file.h"

#include <cstdio>
#include <memory>

namespace qel::targetgui {
namespace {

constexpr const char* kDefaultMonitor = "MONTIVO";
// A line is read in pieces of at most this many characters.
constexpr int kLineChars = 254;

bool plainBaseName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::optional<std::array<std::uint32_t, 6>> readMcuWords(const std::string& path) {
    // A FIFO or device named as the MCU file would hold start-up until
    // someone wrote to it.
    std::string reason;
    system::UniqueFile file(system::openRegularStream(path, reason));
    if (!file) return std::nullopt;
    std::array<std::uint32_t, 6> words;
    words.fill(kMissingMcuWord);
    char line[kLineChars + 1];
    for (auto& word : words) {
        if (!std::fgets(line, sizeof line, file.get())) break;
        word = hexPrefixValue(line);
    }
    return words;
}

int mcuBreakpointCount(const std::string& path) { return fileInt(path, "BreakPoint", "Count", 4); }

std::string monitorName(const std::string& path, std::int32_t portKind) {
    if (portKind != kPortUsb) return kDefaultMonitor;
    const std::string name = fileText(path, "Monitor", "Name", kDefaultMonitor, 259);
    return plainBaseName(name) ? name : kDefaultMonitor;
}

}  // namespace qel::targetgui
