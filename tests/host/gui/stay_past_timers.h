// How long a desktop start of the saved-state sweep stays up. Some keys are
// read only by a timer the start-up arms, seconds after the start: the
// unchanged start stays until every such timer has run and names the keys
// it first read meanwhile, and a start that changed one of those stays as
// long. It stays the whole time rather than until the key is read: another
// read of the same key earlier (a look-up of its whole section) would end
// the stay before the timer's read ran.
#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace qel::host::test {

// Set in a desktop start's environment to a file: the start stays up until
// kStartupTimersRun has passed since it started, then writes the file with
// the keys ("section\tkey" a line, as foldedName gives them) it first read
// while it stayed, as the file QELVAR_RECORD_SETTINGS_READS names records
// its reads.
inline constexpr const char* kStayPastTimersVariable = "QELVAR_TEST_STAY_PAST_TIMERS";

// From the start of the program; longer than any timer the desktop arms
// as it starts.
inline constexpr std::chrono::milliseconds kStartupTimersRun{4000};

using LateKey = std::pair<std::string, std::string>;

std::set<LateKey> lateKeys(const std::filesystem::path& file);
// The keys of files named as `settings` is that a record of reads holds.
std::set<LateKey> keysRead(const std::filesystem::path& record, const std::filesystem::path& settings);

// In the desktop start over the settings file `settings`, with the variable
// set: processes events until kStartupTimersRun has passed since `started`
// and names the keys read meanwhile.
void stayPastTheTimers(const std::filesystem::path& settings, std::chrono::steady_clock::time_point started);

}  // namespace qel::host::test
