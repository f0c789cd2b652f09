// The keys of the user's settings file that the program reads, found in its
// sources rather than listed by hand: every read through the application's
// profile whose section and key are written out as literals or as text
// constants the file or a header it includes defines, and every key of the
// core's key tables. A read of another file (the definition file, a
// file named by an argument) is left out. Keys whose names are put together
// at run time (a window's section and suffixes) are not found here; a
// session that opens every window writes those.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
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
// ignored); none, and `why`, when a folder is missing or a file cannot be
// read.
std::optional<std::vector<ReadSettingsKey>> readSettingsKeys(const std::filesystem::path& root, std::string& why);

// Section and key names compare ignoring letter case, as the settings
// engine compares them: the name in lower case.
std::string foldedName(std::string text);

// Text constants by name: "kSection" = "ScriptWindow".
using NamedTexts = std::map<std::string, std::string>;

// The reads of one file's text, `where` naming it; a section or key may be
// a constant the text defines or one of `included`.
std::vector<ReadSettingsKey> readSettingsKeysIn(const std::string& text, const std::string& where,
                                                const NamedTexts& included = {});

}  // namespace qel::host::test
