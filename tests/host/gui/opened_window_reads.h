// Which window's opening reads which keys. A start of the saved-state sweep
// that changed keys read only as a window opens anew opens just the windows
// that read them, so that such a start costs little more than a plain one:
// the start that opens every window anew names, for each menu item, the keys
// first read as its window opened, and later starts are told which items
// to open.
#pragma once

#include "tests/host/gui/stay_past_timers.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace qel::host::test {

// Set in a desktop start's environment: the menu items whose windows it
// opens anew, separated by tabs, or kEveryWindow.
inline constexpr const char* kOpenWindowsVariable = "QELVAR_TEST_OPEN_WINDOWS";
inline constexpr const char* kEveryWindow = "*";
// Set in a desktop start's environment to a file: the start writes there,
// for each window it opens, "item\tsection\tkey" a line for each key
// first read as that window opened (as foldedName gives them).
inline constexpr const char* kOpenedReadsVariable = "QELVAR_TEST_OPENED_READS";

// The keys each item's window first read, from such a file.
std::map<LateKey, std::string> windowOfKeys(const std::filesystem::path& file);

// In the desktop start over the settings file `settings`: whether the
// item's window is to be opened, and the note of what its opening read.
class OpenedWindowReads {
public:
    explicit OpenedWindowReads(std::filesystem::path settings);
    // Nothing is to be opened when the variable is not set.
    bool anyToOpen() const { return every_ || !items_.empty(); }
    bool toOpen(const std::string& item) const { return every_ || items_.count(item) != 0; }
    // Around the opening of one item's window.
    void before();
    void after(const std::string& item);

private:
    std::filesystem::path settings_;
    bool every_ = false;
    std::set<std::string> items_;
    std::set<LateKey> read_;
};

}  // namespace qel::host::test
