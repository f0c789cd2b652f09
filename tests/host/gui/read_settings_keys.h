// The keys of the user's settings file that the program reads, found in its
// sources rather than listed by hand: every read through the application's
// profile whose section and key are written out as literals, and every key
// of the core's key tables. A read of another file (the definition file, a
// file named by an argument) is left out. Keys whose names are put together
// at run time (a window's section and suffixes) are not found here; a
// session that opens every window writes those.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {

struct ReadSettingsKey {
    std::string section;
    std::string key;
    // The reader's default when it is a literal ("255,255,0", "16"); "0"
    // for a number read whose default is not.
    std::string fallback;
    bool number = false;  // read as a number, else as a text
    std::string where;    // "host/datawin/dump/dump_view_paint.cpp:22"
};

// The reads in the C++ files under `root`'s folders host, addins, targetgui
// and core, each section and key once (the first read found, letter case
// ignored).
std::vector<ReadSettingsKey> readSettingsKeys(const std::filesystem::path& root);

// Section and key names compare ignoring letter case, as the settings
// engine compares them: the name in lower case.
std::string foldedName(std::string text);

// The reads of one file's text, `where` naming it.
std::vector<ReadSettingsKey> readSettingsKeysIn(const std::string& text, const std::string& where);

}  // namespace qel::host::test
