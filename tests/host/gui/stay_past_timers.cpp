/*
 * Finds the settings keys a start reads late: it takes the keys recorded so far, pumps events
 * until the deadline, parses the record again and writes the difference, which lateKeys reads back
 * into the same pairs.
 */
#include "tests/host/gui/stay_past_timers.h"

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
std::set<LateKey> keysRead(const std::filesystem::path& record, const std::filesystem::path& settings) {
    std::set<LateKey> read;
    // Only the last path component is compared, so a/x.ini matches b/x.ini; repeated reads
    // collapse in the set.
    for (const settings::RecordedRead& key : settings::parseRecordedReads(qel::test::fileContents(record)))
        if (std::filesystem::path(key.file).filename() == settings.filename())
            read.emplace(foldedName(key.section), foldedName(key.key));
    return read;
}

std::set<LateKey> lateKeys(const std::filesystem::path& file) {
    std::set<LateKey> keys;
    std::istringstream lines(qel::test::fileContents(file));
    // Splits at the first tab; a line without one is skipped.
    for (std::string line; std::getline(lines, line);)
        if (const auto tab = line.find('\t'); tab != std::string::npos) keys.emplace(line.substr(0, tab), line.substr(tab + 1));
    return keys;
}

void stayPastTheTimers(const std::filesystem::path& settings, std::chrono::steady_clock::time_point started) {
    const char* file = std::getenv(kStayPastTimersVariable);
    const char* record = std::getenv(settings::kRecordSettingsReads);
    if (!file || !*file || !record || !*record) return;
    // Taken before the wait, so a key already recorded is not late even if a timer reads it again.
    const std::set<LateKey> before = keysRead(record, settings);
    while (std::chrono::steady_clock::now() < started + kStartupTimersRun) QTest::qWait(50);
    std::set<LateKey> late;
    // Needs both inputs sorted alike, which std::set gives.
    std::ranges::set_difference(keysRead(record, settings), before, std::inserter(late, late.end()));
    std::ofstream out(file);
    for (const auto& [section, key] : late) out << section << '\t' << key << '\n';
}

}  // namespace qel::host::test
