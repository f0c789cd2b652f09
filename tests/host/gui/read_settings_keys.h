// The keys of the user's settings file that the program reads, found in its
// sources rather than listed by hand: every read through the application's
// profile whose section and key are written out as literals or come from
// text constants, and every key of the core's key tables. A constant may be
// defined in the file or in a header it includes (by its path from the
// root or from the file's folder, or through another header), reached
// through a local alias (`const char* s = kSection;`), a scope
// (`lists::kScriptCommands.section`), a member of a constant object of a
// struct, a `#define` or a `std::string_view` with `.data()`; an element of
// an array of texts (`kColorKeys[i]`) stands for each of its texts. A read of
// another file (the definition file, a file named by an argument) is left
// out. Keys whose names are put together at run time (a window's section
// and suffixes) are not found here; a session that opens every window
// writes those.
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
// ignored); none, and `why`, when a folder is missing, a file cannot be
// read or a folder yields no read at all (each of them reads settings, so
// such a scan missed its sources or the way they read).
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
