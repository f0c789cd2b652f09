// The "Shortcut Key" page without its widgets: a copy of the application's
// bindings that the user edits, imports and exports; OK puts it into effect,
// Cancel leaves the application's table as it was. While the page is open
// the application's accelerators are off, so keys typed into the key field
// are not taken as shortcuts.
#pragma once

#include "host/frame/addins/add_in_windows.h"
#include "host/frame/shortcuts/accel_data.h"
#include "host/frame/shortcuts/shortcut_file.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "platform/module/module.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::customize {

struct ShortcutCommand {
    std::uint16_t command;
    std::string name;
};

struct ShortcutCategory {
    std::uint32_t id;
    std::string name;
    std::vector<ShortcutCommand> commands;
};

inline constexpr std::uint32_t kCustomWindowCategory = 40000;
inline constexpr std::uint32_t kScriptCommandCategory = 40256;

// The custom-window and script-command categories, numbered as the
// application runs them: custom window k is the k-th entry shown in the
// menu, script command k the entry under key k.
QEL_EXPORT ShortcutCategory customWindowCategory(const std::filesystem::path& profile);
QEL_EXPORT ShortcutCategory scriptCommandCategory(const std::filesystem::path& profile);

// The main menu's commands as its menus show them, from "&File" to "&Help":
// the window kinds of "&BasicWindows" and, with the table, the add-in
// windows of "O&ptionalWindows" among them.
QEL_EXPORT std::vector<ShortcutCommand> mainMenuCommands(const AddInWindowTable* addIns);

// The target GUI library's option-menu categories, in its order; the main
// menu's commands are the main window's. Nothing when the library gives no
// list.
QEL_EXPORT std::vector<ShortcutCategory> optionMenuCategories(qel::ModuleHandle targetGui,
                                                              const AddInWindowTable* addIns = nullptr);

// One category per add-in window whose option menu has an id, in the
// registry's order, named by the window's title. The host keeps no table of
// those menus' commands, so the categories list none.
QEL_EXPORT std::vector<ShortcutCategory> addInCategories(const AddInWindowTable& addIns);

// "Ctrl+", "Shift+", "Alt+" and the key's name; a key of the cursor block
// and its number-pad twin are told apart by the extended bit.
QEL_EXPORT std::string shortcutKeyName(std::uint32_t hotKey);

// Hot-key code: virtual key in the low byte; 1 Shift, 2 Ctrl, 4 Alt,
// 8 extended key in the next.
constexpr std::uint32_t hotKeyCode(std::uint16_t virtualKey, std::uint32_t modifiers) {
    return (virtualKey & 0xFFu) | ((modifiers & 0xFFu) << 8);
}

struct ShortcutRow {
    std::uint32_t hotKey;
    std::string key;
    std::string category;
    std::string menu;
};

// Orders the key list by column 0 "Key", 1 "Category" or 2 "Menu", case
// ignored; two rows of custom windows or script commands are compared by
// their command ids written in decimal.
QEL_EXPORT void sortShortcutRows(std::vector<ShortcutRow>& rows, const ShortcutTable& table, int column,
                                 bool ascending);

class QEL_EXPORT CShortcutKeyPage {
public:
    CShortcutKeyPage(ShortcutKeys& application, std::vector<ShortcutCategory> categories);

    // Where errors go; without one they are displayed.
    void setErrorReporter(ShortcutKeys::ErrorReporter report) { report_ = std::move(report); }

    const std::vector<ShortcutCategory>& categories() const { return categories_; }
    const ShortcutTable& table() const { return table_; }
    // After a list was edited: the category with the same id takes its place.
    void replaceCategory(ShortcutCategory category);
    bool modified() const { return modified_; }

    // Binds the key to the command, replacing the key's earlier binding.
    void assign(std::uint32_t hotKey, std::uint16_t command, std::uint32_t category, std::uint32_t keyFlags);
    void remove(std::uint32_t hotKey);
    // The keys bound to `command`, ascending by name.
    std::vector<ShortcutRow> keysOf(std::uint16_t command) const;
    // Every binding, ascending by key name.
    std::vector<ShortcutRow> rows() const;

    // Reads into a fresh table; on failure the error is shown (209 archive,
    // 210 file) and the page's bindings stay as they were.
    bool importFile(const std::filesystem::path& path);
    // A name ending in ".txt" in any case gets the text list of `shown`
    // (the key list as displayed), any other a shortcut-key file.
    bool exportFile(const std::filesystem::path& path, const std::vector<ShortcutRow>& shown) const;

    // OK: the application's table becomes the page's and its accelerators are
    // rebuilt. True when the user changed something worth offering to save.
    bool accept();
    // Cancel: the application's accelerators come back from its own table.
    void cancel();

private:
    std::string commandName(const CAccelData& binding) const;
    std::string categoryName(std::uint32_t id) const;
    ShortcutRow row(std::uint32_t hotKey, const CAccelData& binding) const;
    void show(const ShortcutFileError& error, const std::filesystem::path& path) const;

    ShortcutKeys& application_;
    std::vector<ShortcutCategory> categories_;
    ShortcutTable table_;
    bool modified_ = false;
    ShortcutKeys::ErrorReporter report_;
};

}  // namespace qel::host::customize
