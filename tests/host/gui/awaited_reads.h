// How long a desktop start of the saved-state sweep stays up. Some keys are
// read only by a timer the start-up arms, seconds after the start: the
// unchanged start stays until every such timer has run and tells which keys
// it read while it stayed; a start that changed one of those stays until it
// has read it, or as long as the unchanged start stayed.
#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace qel::host::test {

// Names a file of keys ("section\tkey" a line, as foldedName gives them).
// Set in a desktop start's environment: when the file exists, the start
// stays up until the keys it reads, recorded in the file
// QELVAR_RECORD_SETTINGS_READS names, hold each of the file's; when it does
// not, the start stays kStartupTimersRun and writes the file with the keys
// it first read while it stayed.
inline constexpr const char* kAwaitedReadsVariable = "QELVAR_TEST_AWAITED_READS";

// From the start of the program; longer than any timer the desktop arms
// as it starts.
inline constexpr std::chrono::milliseconds kStartupTimersRun{4000};

using AwaitedKey = std::pair<std::string, std::string>;

bool writeAwaitedReads(const std::filesystem::path& file, const std::set<AwaitedKey>& keys);
std::set<AwaitedKey> awaitedReads(const std::filesystem::path& file);

// In the desktop start over the settings file `settings`, with the variable
// set: processes events until the keys are read or kStartupTimersRun has
// passed since `started`.
void awaitReads(const std::filesystem::path& settings, std::chrono::steady_clock::time_point started);

}  // namespace qel::host::test
