/*
 * Finds the keys a window's opening read by comparing the read record before and after it. The
 * constructor takes the items to open from the environment. before() must run ahead of each
 * opening and after() follow it, as they share the snapshot in read_. windowOfKeys() turns the
 * lines after() wrote back into a map from key to item.
 */
#include "tests/host/gui/opened_window_reads.h"

#include "platform/settings/settings_read_record.h"
#include "tests/support/file_contents.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

// What the programs read so far, as the record names it.
std::set<LateKey> keysReadSoFar(const std::filesystem::path& settings) {
    const char* record = std::getenv(settings::kRecordSettingsReads);
    return record && *record ? keysRead(record, settings) : std::set<LateKey>{};
}

}  // namespace

std::map<LateKey, std::string> windowOfKeys(const std::filesystem::path& file) {
    std::map<LateKey, std::string> windows;
    std::istringstream lines(qel::test::fileContents(file));
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        // A repeated key keeps its first item, as emplace never overwrites: "A\tui\tsize" then
        // "B\tui\tsize" leaves {ui, size} with A.
        windows.emplace(LateKey{line.substr(first + 1, second - first - 1), line.substr(second + 1)}, line.substr(0, first));
    }
    return windows;
}

OpenedWindowReads::OpenedWindowReads(std::filesystem::path settings) : settings_(std::move(settings)) {
    const char* items = std::getenv(kOpenWindowsVariable);
    if (!items) return;
    // Only the whole value counts: in "*\tA" the star is an ordinary item.
    every_ = std::string(items) == kEveryWindow;
    std::istringstream words(items);
    for (std::string item; std::getline(words, item, '\t');)
        if (!item.empty()) items_.insert(item);
}

void OpenedWindowReads::before() {
    if (const char* file = std::getenv(kOpenedReadsVariable); file && *file) read_ = keysReadSoFar(settings_);
}

void OpenedWindowReads::after(const std::string& item) {
    const char* file = std::getenv(kOpenedReadsVariable);
    if (!file || !*file) return;
    // Appending keeps the lines of windows opened earlier.
    std::ofstream out(file, std::ios::app);
    for (const LateKey& key : keysReadSoFar(settings_))
        if (!read_.count(key)) out << item << '\t' << key.first << '\t' << key.second << '\n';
}

}  // namespace qel::host::test
