// The main window's menus: every command's id, menu and text, and its prompt
// ("long\nshort": the status-bar text, then the tool-bar label).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace qel::host {

// ToolBarOnly commands have an action but stand in no menu; CustomWindows
// and BreakPoint are popups inside other menus (kFrameSubMenus).
enum class FrameMenu {
    // The numeric order differs from that of kFrameMenuTitles: Environment is 5 here but stands at
    // index 3 there. Find a title by its key, not by using the enum value as an index.
    File,
    View,
    Debug,
    OptionalWindows,
    Window,
    Environment,
    CustomWindows,
    BreakPoint,
    Help,
    ToolBarOnly
};

// One menu item. The items of the different menus share a single array, and `menu` tells which one
// each belongs to.
struct MenuCommand {
    FrameMenu menu;
    // 0 is a separator.
    std::uint32_t id;
    // "&" stands before the access key, as Windows menus expect: "E&xit" answers to x. Empty for a
    // separator.
    std::string_view text;
    // Either half may be missing: "\nCome" has a tool-bar label but no status-bar text.
    std::string_view prompt;
};

// Ids must be unique across this header: CommandRouter keeps one route per id, so a second command
// with the same number would silently replace the first.
inline constexpr std::uint32_t kCmdToolBar = 41100;
inline constexpr std::uint32_t kCmdStatusBar = 59393;
inline constexpr std::uint32_t kCmdFlatStyle = 41101;
inline constexpr std::uint32_t kCmdListStyle = 41102;
inline constexpr std::uint32_t kCmdButtonLabel = 41103;
// Not to be confused with kCmdEnvCustomize (41152), which is the Environment menu's Customize
// item. This id has no entry in kFrameMenus.
inline constexpr std::uint32_t kCmdCustomize = 41104;

// The numbers from here to 41215 are shared with commands declared further down: 41211 is
// kCmdSoftwareBreakWindow and 41215 is kCmdMake. Look there too before taking a free one.
inline constexpr std::uint32_t kCmdGo = 41200;
inline constexpr std::uint32_t kCmdGoOption = 41201;
inline constexpr std::uint32_t kCmdGoFree = 41202;
inline constexpr std::uint32_t kCmdCome = 41203;
inline constexpr std::uint32_t kCmdStep = 41204;
inline constexpr std::uint32_t kCmdStepOption = 41205;
inline constexpr std::uint32_t kCmdOver = 41206;
inline constexpr std::uint32_t kCmdOverOption = 41207;
inline constexpr std::uint32_t kCmdReturn = 41208;
inline constexpr std::uint32_t kCmdReset = 41209;
inline constexpr std::uint32_t kCmdStop = 41210;
inline constexpr std::uint32_t kCmdBreak = 41213;
inline constexpr std::uint32_t kCmdScope = 41214;
// Also the anchor of the Break Point popup in kFrameSubMenus, so changing or removing its menu
// item affects where that popup goes.
inline constexpr std::uint32_t kCmdAnimate = 40617;

inline constexpr std::uint32_t kCmdExit = 57665;

// The Window menu's arrangement commands.
inline constexpr std::uint32_t kCmdArrangeIcons = 57649;
inline constexpr std::uint32_t kCmdCascade = 57650;
inline constexpr std::uint32_t kCmdTileHorizontally = 57651;
inline constexpr std::uint32_t kCmdTileVertically = 57652;

// The window commands a drop may run.
inline constexpr std::uint32_t kCmdSoftwareBreakWindow = 41211;
// This id and the next two have no entry in kFrameMenus, so promptOf returns an empty text for
// them.
inline constexpr std::uint32_t kCmdNewSourceWindow = 41251;
inline constexpr std::uint32_t kCmdAsmWatchWindow = 41256;
// Also run by ApplicationCommands::runScriptCommand, just before it hands over a script file.
inline constexpr std::uint32_t kCmdScriptWindow = 41262;

// The File menu also uses 41005 and 41008, which are written as bare numbers in kFrameMenus; a new
// id must avoid those as well.
inline constexpr std::uint32_t kCmdLoadModule = 41000;
inline constexpr std::uint32_t kCmdMemoryImage = 41001;
inline constexpr std::uint32_t kCmdSymbol = 41002;
inline constexpr std::uint32_t kCmdRomData = 41003;
inline constexpr std::uint32_t kCmdReload = 41004;

// The application's own commands: custom windows (40000 + n, the n-th one
// the "C&ustom Windows" menu shows), script commands (40256 + k, the entry
// under key k), the Environment commands, Make, help and the About box.
inline constexpr std::uint32_t kCmdFirstCustomWindow = 40000;
inline constexpr std::uint32_t kCmdFirstScriptCommand = 40256;
// Serves both blocks, and 40000 + 256 = 40256 leaves no gap between them. With a count of 257, the
// last turn of ApplicationCommands::addTo would route 40256 to custom window 256 and drop the
// script command for key 0.
inline constexpr std::uint32_t kCustomCommandCount = 256;
inline constexpr std::uint32_t kCmdMacroWindow = 40623;
inline constexpr std::uint32_t kCmdEnvInit = 41150;
inline constexpr std::uint32_t kCmdEnvStartUp = 41151;
inline constexpr std::uint32_t kCmdEnvCustomize = 41152;
inline constexpr std::uint32_t kCmdMake = 41215;
inline constexpr std::uint32_t kCmdCustomWindowOption = 41300;
inline constexpr std::uint32_t kCmdHelpActiveWindow = 41350;
// Has the same handler as kCmdHelpIndex, but stands only on the tool bar, while Index is in the
// Help menu.
inline constexpr std::uint32_t kCmdHelpContents = 41351;
inline constexpr std::uint32_t kCmdAbout = 57664;
inline constexpr std::uint32_t kCmdHelpIndex = 57666;

// A menu's items need not be adjacent: Debug's last separator and Make come after the Window
// items, and the Break Point item stands between Reset and Animate. Code that gathers one menu
// must therefore scan the whole array. Id 0 repeats for the separators, so it identifies no single
// entry. The array's length is deduced from the list, so a new item needs no count changed.
inline constexpr std::array kFrameMenus{
    MenuCommand{FrameMenu::File, kCmdLoadModule, "&Load Module...", "Download a program\nLoad"},
    MenuCommand{FrameMenu::File, kCmdMemoryImage, "&Memory Image...", "Download a memory image\nImage"},
    MenuCommand{FrameMenu::File, kCmdSymbol, "&Symbol...", "Download symbols only\nSymbol"},
    MenuCommand{FrameMenu::File, kCmdRomData, "ROM Data...", "Download ROM data\nROM"},
    MenuCommand{FrameMenu::File, kCmdReload, "&Reload", "Download the last program again\nReload"},
    MenuCommand{FrameMenu::File, 0, "", ""},
    MenuCommand{FrameMenu::File, 41005, "&Upload", "Save target memory as an S-record or HEX file\nUpload"},
    MenuCommand{FrameMenu::File, 41008, "&Save Disasm...", "Save the disassembly of a memory range\nSave Disasm"},
    MenuCommand{FrameMenu::File, 0, "", ""},
    MenuCommand{FrameMenu::File, kCmdExit, "E&xit", "Quit the application\nExit"},
    MenuCommand{FrameMenu::View, kCmdToolBar, "&Tool Bar", "Show or hide the tool bar\nToolbar"},
    MenuCommand{FrameMenu::View, kCmdStatusBar, "&Status Bar",
                "Show or hide the status bar\nStatus Bar"},
    MenuCommand{FrameMenu::View, 0, "", ""},
    MenuCommand{FrameMenu::View, kCmdFlatStyle, "Flat style", "Switch flat style of ToolBar\nFlat Style"},
    MenuCommand{FrameMenu::View, kCmdButtonLabel, "Text labels",
                "Switch show/hide of Button Label\nButton Label"},
    MenuCommand{FrameMenu::View, kCmdListStyle, "Labels on right side",
                "Switch list style of ToolBar\nList Style"},
    MenuCommand{FrameMenu::Debug, kCmdGo, "&Go", "Run from current PC\nGo"},
    MenuCommand{FrameMenu::Debug, kCmdGoOption, "Go &Option...", "Run from an address or line\nGo Option"},
    MenuCommand{FrameMenu::Debug, kCmdGoFree, "Go &Free", "Run without break points\nGo Free"},
    MenuCommand{FrameMenu::Debug, kCmdCome, "&Come", "\nCome"},
    MenuCommand{FrameMenu::Debug, 0, "", ""},
    MenuCommand{FrameMenu::Debug, kCmdStep, "&Step", "Step one line or instruction\nStep"},
    MenuCommand{FrameMenu::Debug, kCmdStepOption, "Step &Option...", "Step a number of times\nStep Option"},
    MenuCommand{FrameMenu::Debug, kCmdOver, "O&ver", "Step over calls\nOver"},
    MenuCommand{FrameMenu::Debug, kCmdOverOption, "Over &Option...", "Step over calls a number of times\nOver Option"},
    MenuCommand{FrameMenu::Debug, kCmdReturn, "Retur&n", "Run until the function returns\nReturn"},
    MenuCommand{FrameMenu::Debug, 0, "", ""},
    MenuCommand{FrameMenu::Debug, kCmdStop, "Stop", "Stop the program\nStop"},
    MenuCommand{FrameMenu::Debug, kCmdBreak, "&Break", "\nBreak"},
    MenuCommand{FrameMenu::Debug, kCmdReset, "&Reset", "Reset the target\nReset"},
    MenuCommand{FrameMenu::BreakPoint, kCmdSoftwareBreakWindow, "&S/W Break Point...",
                "List, add and remove the software break points\nS/W Break"},
    MenuCommand{FrameMenu::Debug, kCmdAnimate, "&Animate", "\nAnimate"},
    MenuCommand{FrameMenu::Debug, kCmdScope, "Scope...", "Choose the current object\nScope"},
    // The add-in windows' popup goes in before this separator.
    MenuCommand{FrameMenu::OptionalWindows, 0, "", ""},
    MenuCommand{FrameMenu::Window, kCmdCascade, "&Cascade",
                "Arrange the windows so that they overlap\nCascade"},
    MenuCommand{FrameMenu::Window, kCmdTileHorizontally, "Tile &Horizontally",
                "Arrange the windows one above the other\nTile Horizontally"},
    MenuCommand{FrameMenu::Window, kCmdTileVertically, "Tile &Vertically",
                "Arrange the windows side by side\nTile Vertically"},
    MenuCommand{FrameMenu::Window, kCmdArrangeIcons, "&Arrange Icons",
                "Arrange the minimised windows along the bottom\nArrange Icons"},
    MenuCommand{FrameMenu::Debug, 0, "", ""},
    MenuCommand{FrameMenu::Debug, kCmdMake, "&Make", "Run the make command\nMake"},
    MenuCommand{FrameMenu::Environment, kCmdEnvInit, "&Init...", "Change the target settings\nInit"},
    MenuCommand{FrameMenu::Environment, kCmdEnvStartUp, "&Start Up...", "Change the start-up settings\nStart Up"},
    MenuCommand{FrameMenu::Environment, kCmdEnvCustomize, "&Customize...", "Customize the debugger\nCustomize"},
    MenuCommand{FrameMenu::CustomWindows, kCmdCustomWindowOption, "&Option", "Edit the custom windows\nOption"},
    MenuCommand{FrameMenu::CustomWindows, 0, "", ""},
    MenuCommand{FrameMenu::Help, kCmdHelpIndex, "&Index", "Show the help contents\nIndex"},
    MenuCommand{FrameMenu::Help, 0, "", ""},
    MenuCommand{FrameMenu::Help, kCmdAbout, "&About...", "Show the versions\nAbout"},
    MenuCommand{FrameMenu::ToolBarOnly, kCmdHelpActiveWindow, "Help for Active Window",
                "Display help for Active Window\nHelp"},
    MenuCommand{FrameMenu::ToolBarOnly, kCmdHelpContents, "Help Contents", "Display help Contents\nContents"},
};

// Pairs each menu with its title. ToolBarOnly is left out because it is no menu, so a search for
// its title finds nothing. CustomWindows and BreakPoint have titles although they are popups,
// since their parent menus have to show one.
inline constexpr std::array kFrameMenuTitles{
    std::pair{FrameMenu::File, std::string_view("&File")},
    std::pair{FrameMenu::View, std::string_view("&View")},
    std::pair{FrameMenu::Debug, std::string_view("&Debug")},
    std::pair{FrameMenu::Environment, std::string_view("&Environment")},
    std::pair{FrameMenu::OptionalWindows, std::string_view("O&ptionalWindows")},
    std::pair{FrameMenu::CustomWindows, std::string_view("C&ustom Windows")},
    std::pair{FrameMenu::BreakPoint, std::string_view("Break Point")},
    std::pair{FrameMenu::Window, std::string_view("&Window")},
    std::pair{FrameMenu::Help, std::string_view("&Help")},
};

// Popups that stand inside another menu rather than on the menu bar: in
// front of the item of command `before`, at the top when it is 0.
struct SubMenu {
    // The popup itself; its items are the kFrameMenus entries that carry this value.
    FrameMenu menu;
    FrameMenu parent;
    // Must be the id of an item in `parent`, or 0; an id from another menu would give the popup no
    // place.
    std::uint32_t before;
};
// Custom Windows goes to the top of the optional windows' menu, in front of that menu's separator.
// Break Point goes in front of Animate, which is why kCmdAnimate must remain a Debug item.
inline constexpr std::array kFrameSubMenus{
    SubMenu{FrameMenu::CustomWindows, FrameMenu::OptionalWindows, 0},
    SubMenu{FrameMenu::BreakPoint, FrameMenu::Debug, kCmdAnimate},
};

// The short name of a prompt: the part after the first tab or line feed.
constexpr std::string_view shortName(std::string_view prompt) {
    // For "Download a program\nLoad" the cut is at 18 and the name starts at 19, giving "Load".
    // Only the first cut counts: "a\tb\nc" gives "b\nc".
    const auto cut = prompt.find_first_of("\t\n");
    // A prompt without a cut has no short name, so the result is empty and not the whole text;
    // longPrompt treats the same prompt as all long text.
    return cut == std::string_view::npos ? std::string_view() : prompt.substr(cut + 1);
}
// The program's own prompt of a menu command; empty when it has none.
constexpr std::string_view promptOf(std::uint32_t id) {
    // The first entry with the id wins, so a command listed twice would show the earlier prompt.
    // Id 0 is shut out because it marks separators. The returned view points into string literals
    // and stays valid for the life of the program.
    for (const MenuCommand& command : kFrameMenus)
        if (command.id == id && id != 0) return command.prompt;
    // Reached for ids that stand in no entry, such as the custom-window commands from 40000 or
    // kCmdScriptWindow.
    return {};
}
// The status-bar part of a prompt.
constexpr std::string_view longPrompt(std::string_view prompt) {
    // Without a cut, find_first_of returns npos, which substr takes as "to the end", so the whole
    // prompt is returned. For "\nCome" the cut is at 0 and the result is empty.
    return prompt.substr(0, prompt.find_first_of("\t\n"));
}

}  // namespace qel::host
