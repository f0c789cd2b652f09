/*
 * Keeps an editable copy of the application's key bindings and turns hot keys, commands and
 * categories into the text the lists show. Categories come from free functions that read the
 * menus, the target library, the add-in table or the profile; the page searches them to name the
 * command behind a binding. Edits and imports change the copy alone, and accept() hands it over.
 * Construction switches the application's accelerators off, so accept() or cancel() has to follow
 * to bring them back.
 */
#include "host/frame/customize/shortcut_key_page.h"

#include "host/frame/addins/add_in_menu.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/lists/command_list_entry.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/shortcuts/shortcut_file.h"
#include "host/frame/shortcuts/virtual_keys.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/views/window_menus.h"
#include "platform/settings/private_profile.h"
#include "platform/system/atomic_file_write.h"
#include "targetgui/api/startup.h"

#include <QKeySequence>

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace qel::host::customize {
namespace {

constexpr int kArchiveError = 209;
constexpr int kFileError = 210;


std::string numbered(const char* kind, std::size_t k, const std::string& title) {
    return std::string(kind) + " " + std::to_string(k) + " (" + title + ")";
}

bool isListCommand(const CAccelData& binding) {
    return binding.category() == kCustomWindowCategory || binding.category() == kScriptCommandCategory;
}

// Names that are equal apart from case fall back to the hot-key code, so the order does not depend
// on how the rows came in.
bool lessByKey(const ShortcutRow& a, const ShortcutRow& b) {
    const int order = ::strcasecmp(a.key.c_str(), b.key.c_str());
    return order != 0 ? order < 0 : a.hotKey < b.hotKey;
}

// The window kind's menu as its kind registered it.
std::vector<ShortcutCommand> windowCommands(std::uint32_t menuId) {
    std::vector<ShortcutCommand> commands;
    for (const WindowMenuCommand& command : windowMenuCommands(menuId)) {
        // Shortcuts carry 16-bit command ids.
        if (command.id <= 0xFFFF) commands.push_back({std::uint16_t(command.id), command.text});
    }
    return commands;
}

}  // namespace

std::vector<ShortcutCommand> mainMenuCommands(const AddInWindowTable* addIns) {
    std::vector<ShortcutCommand> commands;
    const auto add = [&commands](std::uint32_t id, std::string_view text) {
        commands.push_back({std::uint16_t(id), cleanedMenuText(std::string(text))});
    };
    // A menu's items in their order, each popup inside it in its place; the
    // add-in windows' popup stands before the first separator of
    // "O&ptionalWindows".
    const auto walk = [&](const auto& self, FrameMenu menu) -> void {
        const auto popupsBefore = [&](std::uint32_t id) {
            for (const SubMenu& sub : kFrameSubMenus)
                if (sub.parent == menu && sub.before == id) self(self, sub.menu);
        };
        // Popups listed with `before` 0 come ahead of the menu's own items. Separators, whose id
        // is also 0, skip the popup step below, so these popups are not walked again.
        popupsBefore(0);
        // Starts true where there is nothing to insert: in the other menus, and when no table was
        // given. Setting it at the first separator keeps later separators from listing the add-in
        // windows again.
        bool addInsShown = menu != FrameMenu::OptionalWindows || !addIns;
        for (const MenuCommand& command : kFrameMenus) {
            if (command.menu != menu) continue;
            if (command.id == 0 && !addInsShown) {
                for (const AddInMenuItem& item : addInMenuItems(*addIns)) add(item.id, item.title);
                addInsShown = true;
            }
            if (command.id == 0) continue;
            popupsBefore(command.id);
            add(command.id, command.text);
        }
    };
    for (const auto& [menu, title] : kFrameMenuTitles) {
        // A menu that is some other menu's popup is reached by walking its parent; listing it here
        // too would give its commands twice.
        const bool inner = std::any_of(kFrameSubMenus.begin(), kFrameSubMenus.end(),
                                       [of = menu](const SubMenu& sub) { return sub.menu == of; });
        if (inner) continue;
        // "&BasicWindows" stands before "O&ptionalWindows", the software
        // break window's item in the Debug menu.
        if (menu == FrameMenu::OptionalWindows) {
            for (const WindowKind& kind : kWindowKinds)
                if (kind.id != kCmdSoftwareBreakWindow) add(kind.id, kind.menuText);
        }
        walk(walk, menu);
    }
    return commands;
}

std::vector<ShortcutCategory> optionMenuCategories(qel::ModuleHandle targetGui, const AddInWindowTable* addIns) {
    constexpr std::int32_t kMainMenu = 129;
    // A list without its end marker stops here rather than reading on.
    constexpr std::size_t kMostMenus = 256;
    std::vector<ShortcutCategory> categories;
    using GetOptionMenuListFn = const QelOptionMenuEntry* (*)();
    // A missing entry point and a null result are treated alike. The list ends at the first entry
    // with menu id 0 or no name.
    const auto list = reinterpret_cast<GetOptionMenuListFn>(module::findEntryPoint(targetGui, "GetOptionMenuList"));
    const QelOptionMenuEntry* entry = list ? list() : nullptr;
    for (std::size_t i = 0; entry && i < kMostMenus && entry[i].menuId != 0 && entry[i].name; ++i) {
        ShortcutCategory category{std::uint32_t(entry[i].menuId), entry[i].name, {}};
        if (entry[i].menuId == kMainMenu) category.commands = mainMenuCommands(addIns);
        else category.commands = windowCommands(std::uint32_t(entry[i].menuId));
        categories.push_back(std::move(category));
    }
    return categories;
}

std::vector<ShortcutCategory> addInCategories(const AddInWindowTable& addIns) {
    std::vector<ShortcutCategory> categories;
    for (const auto& entry : addIns.entries()) {
        const unsigned menu = entry->GetOptionMenuID ? entry->GetOptionMenuID() : 0;
        if (menu != 0) categories.push_back({menu, entry->Title, windowCommands(menu)});
    }
    return categories;
}

void sortShortcutRows(std::vector<ShortcutRow>& rows, const ShortcutTable& table, int column, bool ascending) {
    auto commandOf = [&table](const ShortcutRow& row) {
        const auto found = table.find(row.hotKey);
        return found == table.end() ? CAccelData() : found->second;
    };
    auto text = [column](const ShortcutRow& row) -> const std::string& {
        return column == 0 ? row.key : column == 1 ? row.category : row.menu;
    };
    auto compare = [&](const ShortcutRow& a, const ShortcutRow& b) {
        // Only when both rows are list commands: deciding by the first row
        // alone would order a pair differently depending on which came first.
        const CAccelData first = commandOf(a);
        const CAccelData second = commandOf(b);
        if (isListCommand(first) && isListCommand(second)) {
            return ::strcasecmp(std::to_string(first.command()).c_str(), std::to_string(second.command()).c_str());
        }
        return ::strcasecmp(text(a).c_str(), text(b).c_str());
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ShortcutRow& a, const ShortcutRow& b) {
        // Descending order swaps the arguments instead of negating the result, so equal rows stay
        // equal and the stable sort keeps their incoming order in both directions.
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

ShortcutCategory customWindowCategory(const std::filesystem::path& profile) {
    ShortcutCategory category{kCustomWindowCategory, "Custom Window", {}};
    const auto shown = lists::customWindowMenu(profile);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // The command id is the category id plus the position in the shown menu: entry 2 becomes
        // command 40002, "Custom Window 2 (title)". Reordering the list therefore changes which
        // window a bound key means.
        category.commands.push_back(
            {std::uint16_t(kCustomWindowCategory + k), numbered("Custom Window", k, shown[k].title())});
    }
    return category;
}

ShortcutCategory scriptCommandCategory(const std::filesystem::path& profile) {
    ShortcutCategory category{kScriptCommandCategory, "Script Command", {}};
    const settings::PrivateProfile file(profile);
    const long count = std::strtol(
        file.getString(lists::kScriptCommands.section, lists::kScriptCommands.countKey, "0").c_str(), nullptr, 10);
    for (long k = 0; k < count && k < long(lists::kMaxEntries); ++k) {
        const auto entry = lists::parseEntry(file.getString(lists::kScriptCommands.section, std::to_string(k)));
        // Skipping an unusable entry leaves a gap instead of renumbering: with keys 0 and 2 filled
        // and 1 empty, the commands are 40256 and 40258, so existing bindings keep their target.
        if (!entry || entry->path.empty()) continue;
        category.commands.push_back(
            {std::uint16_t(kScriptCommandCategory + k), numbered("Script Command", std::size_t(k), entry->title())});
    }
    return category;
}

// Splits the code into virtual key and modifier bits: 0x0341 has key 0x41 and modifiers 1 and 2,
// which gives "Ctrl+Shift+A". The prefixes are added in a fixed order, so one combination has one
// spelling.
std::string shortcutKeyName(std::uint32_t hotKey) {
    const auto code = std::uint16_t(hotKey & 0xFF);
    const std::uint32_t modifiers = (hotKey >> 8) & 0xFF;
    std::string name;
    if (code >= 0x60 && code <= 0x69) {
        name = "Num " + std::to_string(code - 0x60);
    } else if (code >= 0x6A && code <= 0x6F) {
        // The string is indexed from 0x6A: 0x6D picks its fourth character and gives "Num -".
        name = std::string("Num ") + "*+ -./"[code - 0x6A];
    } else if (const auto key = qtKeyOf(code)) {
        name = QKeySequence(*key).toString(QKeySequence::PortableText).toStdString();
        // Without the extended bit the key is the number pad's and gets the prefix; with it the
        // plain name stays.
        if (hasKeypadTwin(code) && !(modifiers & 8)) name = "Num " + name;
    }
    // A key without a name gives an empty string, not bare modifiers such as "Ctrl+".
    if (name.empty()) return name;
    std::string prefix;
    if (modifiers & 2) prefix += "Ctrl+";
    if (modifiers & 1) prefix += "Shift+";
    if (modifiers & 4) prefix += "Alt+";
    return prefix + name;
}

// The table is copied before the application's accelerators are destroyed. The page keeps a
// reference to `application`, which must outlive it.
CShortcutKeyPage::CShortcutKeyPage(ShortcutKeys& application, std::vector<ShortcutCategory> categories)
    : application_(application), categories_(std::move(categories)), table_(application.table()) {
    application_.DestroyAccelTable();
}

void CShortcutKeyPage::replaceCategory(ShortcutCategory category) {
    for (auto& held : categories_)
        if (held.id == category.id) held = std::move(category);
}

void CShortcutKeyPage::assign(std::uint32_t hotKey, std::uint16_t command, std::uint32_t category,
                             std::uint32_t keyFlags) {
    // The entry is indexed by the low 16 bits and also holds them split: for 0x0341 the virtual
    // key is 0x41 and the modifiers are 3. The key flags go in as given.
    table_[hotKey & 0xFFFF] = CAccelData(command, category, std::uint16_t(hotKey & 0xFF), (hotKey >> 8) & 0xFF,
                                         keyFlags);
    modified_ = true;
}

void CShortcutKeyPage::remove(std::uint32_t hotKey) {
    table_.erase(hotKey);
    modified_ = true;
}

std::string CShortcutKeyPage::categoryName(std::uint32_t id) const {
    for (const auto& category : categories_)
        if (category.id == id) return category.name;
    return {};
}

// Looks the command id up across all categories, not just the binding's own, and takes the first
// match. An id that no category lists, as can happen after an import, gives an empty name and the
// binding still gets its row.
std::string CShortcutKeyPage::commandName(const CAccelData& binding) const {
    for (const auto& category : categories_)
        for (const auto& command : category.commands)
            if (command.command == binding.command()) return command.name;
    return {};
}

ShortcutRow CShortcutKeyPage::row(std::uint32_t hotKey, const CAccelData& binding) const {
    return {hotKey, shortcutKeyName(hotKey), categoryName(binding.category()), commandName(binding)};
}

std::vector<ShortcutRow> CShortcutKeyPage::keysOf(std::uint16_t command) const {
    std::vector<ShortcutRow> keys;
    for (const auto& [hotKey, binding] : table_)
        if (binding.command() == command) keys.push_back(row(hotKey, binding));
    std::sort(keys.begin(), keys.end(), lessByKey);
    return keys;
}

std::vector<ShortcutRow> CShortcutKeyPage::rows() const {
    std::vector<ShortcutRow> all;
    for (const auto& [hotKey, binding] : table_) all.push_back(row(hotKey, binding));
    std::sort(all.begin(), all.end(), lessByKey);
    return all;
}

void CShortcutKeyPage::show(const ShortcutFileError& error, const std::filesystem::path& path) const {
    const int number = error.kind == ShortcutFileError::Kind::Archive ? kArchiveError : kFileError;
    if (report_) report_(number, path.string(), error.cause);
    else ERR_DispErrMsg(number, path.c_str(), static_cast<std::uint32_t>(error.cause));
}

bool CShortcutKeyPage::importFile(const std::filesystem::path& path) {
    ShortcutTable fresh;
    // Reading into a separate table keeps a half-read file out of the page.
    if (const ShortcutFileError error = readShortcutFile(path, fresh)) {
        show(error, path);
        return false;
    }
    table_ = std::move(fresh);
    modified_ = true;
    return true;
}

bool CShortcutKeyPage::exportFile(const std::filesystem::path& path, const std::vector<ShortcutRow>& shown) const {
    const std::string extension = path.extension().string();
    // The extension alone picks the format. The text list is written from `shown`, so it keeps the
    // order on screen, while the shortcut file is written from table_.
    if (::strcasecmp(extension.c_str(), ".txt") != 0) {
        const ShortcutFileError error = writeShortcutFile(path, table_);
        if (error) show(error, path);
        return !error;
    }
    std::string text;
    for (const auto& row : shown) text += row.key + '\t' + row.category + '\t' + row.menu + "\r\n";
    const system::FileWriteResult written = system::writeFileContents(path, text, system::OtherFiles::Refused);
    if (!written) show({ShortcutFileError::Kind::File, written.error}, path);
    return static_cast<bool>(written);
}

bool CShortcutKeyPage::accept() {
    // The table has to be in place before the accelerators are rebuilt. The result tells whether
    // anything was edited or imported, not whether the tables differ: adding a key and removing it
    // again still gives true.
    application_.table() = table_;
    application_.BuildAccelTable();
    return modified_;
}

// The edits have not reached application_, so there is nothing to undo beyond making the
// accelerators again.
void CShortcutKeyPage::cancel() { application_.CreateAccelTable(); }

}  // namespace qel::host::customize
