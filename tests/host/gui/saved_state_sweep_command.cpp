/*
 * Turns the words of a command line into the settings of one sweep over saved state, runs it and
 * turns its outcome into printed lines and an exit status. The test program asks first whether the
 * command is meant, then hands over the same arguments. Every word is checked before the sweep
 * starts, so a mistyped option costs no run. The list of keys known to be unread is loaded last
 * and goes in with the settings.
 */
#include "tests/host/gui/saved_state_sweep_command.h"

#include "tests/host/gui/saved_state_sweep.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host::test {
namespace {

constexpr const char* kSweepCommand = "--saved-state-sweep";

// Takes 1 to 256 written in digits alone: "30s" stops at the s and is refused, as are "0" and
// "257". A refusal leaves count as it was.
bool readCount(std::string_view text, unsigned& count) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 256) return false;
    count = value;
    return true;
}

// The keys no start reads, each with its reason in a comment above it.
constexpr const char* kReadByNoStart = QELVAR_SOURCE_DIR "/tests/host/gui/keys_read_by_no_start.txt";

// The lines of the file that are neither empty nor comments ("# ...").
std::set<std::string> listedKeys(const char* file) {
    // Lines are kept whole, and only a # in the first column marks a comment; one after a space
    // would be taken as a key.
    std::set<std::string> keys;
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() != '#') keys.insert(line);
    return keys;
}

int usage() {
    std::cerr << "usage: " << kSweepCommand << " reduced|whole [--jobs N] [--limit SECONDS] [--only TEXT] [--artifacts FOLDER] [--sources FOLDER] [--expect-tried \"[SECTION] KEY\"]...\n";
    return 2;
}

}  // namespace

bool isSavedStateSweepCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], kSweepCommand) == 0; }

int runSavedStateSweepCommand(int argc, char** argv) {
    if (argc < 3) return usage();
    // No option reaches openEveryWindow or planted, so they keep their defaults.
    SweepSettings settings;
    // Keys the run must try, whoever saved or read them.
    std::vector<std::string> expected;
    settings.artifacts = QEL_TEST_ARTIFACTS "/saved-state";
    settings.sources = QELVAR_SOURCE_DIR;
    const std::string_view table = argv[2];
    if (table != "reduced" && table != "whole") return usage();
    settings.wholeTable = table == "whole";
    // Options come in pairs, so a last one without its value is a usage error.
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        const std::string_view option = argv[i];
        const char* value = argv[i + 1];
        unsigned count = 0;
        // A bad count makes the condition false and falls through to the usage error at the end.
        if (option == "--jobs" && readCount(value, count)) {
            settings.jobs = count;
        } else if (option == "--limit" && readCount(value, count)) {
            settings.limit = std::chrono::seconds(count);
        } else if (option == "--only") {
            settings.only = value;
        } else if (option == "--artifacts" && *value) {
            settings.artifacts = value;
        } else if (option == "--sources" && *value) {
            settings.sources = value;
        } else if (option == "--expect-tried" && *value) {
            expected.emplace_back(value);
        } else {
            return usage();
        }
    }
    settings.expectedUnread = listedKeys(kReadByNoStart);
    const SweepOutcome outcome = runSavedStateSweep(settings, std::cout);
    if (!outcome.notPrepared.empty()) {
        std::cout << "not started: " << outcome.notPrepared << std::endl;
        return 2;
    }
    std::cout << outcome.starts << " starts over " << outcome.keys << " keys (" << outcome.unsavedKeys
              << " saved by no session; " << outcome.recordedKeys << " read as the programs ran) in "
              << outcome.wall.count() / 1000.0 << " s, " << outcome.failures.size() << " failed\n";
    for (const std::string& failure : outcome.failures) std::cout << "  " << failure << "\n";
    bool untried = false;
    for (const std::string& key : expected) {
        // The match is exact, case and brackets included.
        if (outcome.triedKeys.count(key)) continue;
        std::cout << "  not tried: " << key << "\n";
        untried = true;
    }
    // An expected key left untried gives 1 even when every start passed.
    return outcome.failures.empty() && !untried ? 0 : 1;
}

}  // namespace qel::host::test
