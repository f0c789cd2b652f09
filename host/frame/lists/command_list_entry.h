// The two user lists of files the debugger starts with one command: custom
// windows (macro programs, "*.p") and script commands (script files,
// "*.scr"). Each lives in one section of the initialisation file; an entry
// is "<mark> <title>,<path>", the mark "+" (shown in the menu) or "-".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host::lists {

struct ListKind {
    const char* section;
    const char* countKey;
    const char* listCaption;
    const char* entryCaption;
    const char* fileFilter;    // for the file dialog of the entry dialog
    const char* defaultSuffix;
    bool hasMenuFlag;          // custom windows choose whether the menu shows them
    bool canRun;               // custom windows run from the list
};

inline constexpr ListKind kCustomWindows{"Custom Window", "Window Cnt", "Custom Window Option", "Custom Window Option",
                                         "Files(*.p)", "p", true, true};
inline constexpr ListKind kScriptCommands{"Script Command", "Count", "Script Command Setting", "Script Command Option",
                                          "Files(*.scr)", "scr", false, false};

inline constexpr std::size_t kMaxEntries = 256;
inline constexpr std::size_t kMaxTitle = 64;
inline constexpr std::size_t kMaxPath = 255;

struct ListEntry {
    std::string shown;  // mark, one blank, title
    std::string path;

    bool inMenu() const { return !shown.empty() && shown[0] == '+'; }
    // The title: the shown text after its mark and blank.
    std::string title() const { return shown.size() > 2 ? shown.substr(2) : std::string(); }
    std::string stored() const { return shown + "," + path; }
    bool operator==(const ListEntry&) const = default;
};

// An entry from its stored value: the first character a mark, and split at
// the last comma (a title may hold commas, a path may not); nothing for a
// value that is not an entry.
std::optional<ListEntry> parseEntry(std::string_view value);

ListEntry makeEntry(std::string_view title, std::string_view path, bool inMenu);

}  // namespace qel::host::lists
