/*
 * Holds a desktop start open for settings keys that are read late. awaitReads chooses by whether
 * the awaited-keys file exists: without it, the start stays to the deadline and writes the keys
 * that appeared in the read record meanwhile; with it, the start leaves once the record holds them
 * all. Both sides use folded section and key names, so they compare directly.
 */
#include "tests/host/gui/awaited_reads.h"

#include "platform/settings/settings_read_record.h"
#include "tests/host/gui/read_settings_keys.h"
#include "tests/support/file_contents.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qel::host::test {
namespace {

// Files are matched by name alone, whatever their folder, and repeated reads of a key collapse
// into one.
std::set<AwaitedKey> keysRead(const std::filesystem::path& record, const std::filesystem::path& settings) {
    std::set<AwaitedKey> read;
    for (const settings::RecordedRead& key : settings::parseRecordedReads(qel::test::fileContents(record)))
        if (std::filesystem::path(key.file).filename() == settings.filename())
            read.emplace(foldedName(key.section), foldedName(key.key));
    return read;
}

}  // namespace

bool writeAwaitedReads(const std::filesystem::path& file, const std::set<AwaitedKey>& keys) {
    std::ofstream out(file);
    for (const auto& [section, key] : keys) out << section << '\t' << key << '\n';
    return static_cast<bool>(out);
}

std::set<AwaitedKey> awaitedReads(const std::filesystem::path& file) {
    std::set<AwaitedKey> keys;
    std::istringstream lines(qel::test::fileContents(file));
    // Splits at the first tab; a line without one is skipped.
    for (std::string line; std::getline(lines, line);)
        if (const auto tab = line.find('\t'); tab != std::string::npos) keys.emplace(line.substr(0, tab), line.substr(tab + 1));
    return keys;
}

void awaitReads(const std::filesystem::path& settings, std::chrono::steady_clock::time_point started) {
    const char* file = std::getenv(kAwaitedReadsVariable);
    const char* record = std::getenv(settings::kRecordSettingsReads);
    if (!file || !*file || !record || !*record) return;
    const auto deadline = started + kStartupTimersRun;
    if (std::filesystem::exists(file)) {
        const std::set<AwaitedKey> awaited = awaitedReads(file);
        // The record is parsed afresh at each look. An empty awaited set is included in anything,
        // so the start then leaves at once.
        while (std::chrono::steady_clock::now() < deadline &&
               !std::ranges::includes(keysRead(record, settings), awaited))
            QTest::qWait(50);
        return;
    }
    const std::set<AwaitedKey> before = keysRead(record, settings);
    while (std::chrono::steady_clock::now() < deadline) QTest::qWait(50);
    std::set<AwaitedKey> late;
    // With A read before the wait and A and B after it, only B is written.
    std::ranges::set_difference(keysRead(record, settings), before, std::inserter(late, late.end()));
    writeAwaitedReads(file, late);
}

}  // namespace qel::host::test
