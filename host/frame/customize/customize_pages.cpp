/*
 * Holds the models behind the Customize pages and the sheet that runs them. A page's load reads
 * settings from the core library and the profile, check returns the number of the first field that
 * fails, and store writes the values back. CustomizeSheet makes a page when it is first shown and,
 * on accept, checks the made pages before it stores the first of them. That order is needed
 * because store methods unwrap parsed values without a test. A core function whose pointer is null
 * is passed over.
 */
#include "host/frame/customize/customize_pages.h"

#include "core/symbols/native_path.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/customize/customize_checks.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/ascii_case.h"
#include "platform/settings/private_profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace qel::host::customize {
namespace {

settings::PrivateProfile profile() { return settings::PrivateProfile(vqbApp().ProfilePath()); }

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

constexpr std::size_t kTextBuffer = 1024;

}  // namespace

void CDownloadPage::load() {
    const auto& core = coreFunctions();
    // These values stand when the core offers no such function; 2 is the dialog's "Disable"
    // button.
    std::int32_t type = 2;
    std::int32_t count = 4;
    if (core.ENV_GetAutoDownLoadType) core.ENV_GetAutoDownLoadType(&type);
    if (core.ENV_Read_DownLoadRecentFileNum) core.ENV_Read_DownLoadRecentFileNum(&count);
    autoDownload = type;
    fileCount = std::to_string(count);
    removeFailed = profile().getInt("Recent File", "RemoveMenuFailed", 0) != 0;
}

std::optional<int> CDownloadPage::check() const {
    if (!typedNumber(fileCount, 1, 16)) return 1222;
    return std::nullopt;
}

void CDownloadPage::store() {
    const auto& core = coreFunctions();
    if (core.ENV_SetAutoDownLoadType) core.ENV_SetAutoDownLoadType(autoDownload);
    // Unwrapped without a test: check parses the same text with the same range, so it must have
    // passed first.
    const int count = *typedNumber(fileCount, 1, 16);
    if (core.ENV_Write_DownLoadRecentFileNum) core.ENV_Write_DownLoadRecentFileNum(count);
    // The list takes its new length through the profile: a shorter one
    // loses its oldest entries, a longer one keeps them all. The File menu
    // shows it again the next time it opens.
    CRecentDownloadList& recent = vqbApp().RecentDownloads();
    recent.WriteList();
    recent.SetSize(count, false);
    recent.ReadList();
    profile().putInt("Recent File", "RemoveMenuFailed", removeFailed ? 1 : 0);
}

void CTabFontPage::load() {
    const auto& core = coreFunctions();
    std::int32_t width = 8;
    if (core.ENV_Read_Tab) core.ENV_Read_Tab(&width);
    tabRead_ = width;
    tab = std::to_string(width);
    std::int32_t size = 0;
    if (core.ENV_Read_Font) core.ENV_Read_Font(&font, &size);
    points = size;
    fontChanged_ = false;
}

void CTabFontPage::chooseFont(const FontDescription& chosen, int size) {
    font = chosen;
    points = size;
    fontChanged_ = true;
}

std::optional<int> CTabFontPage::check() const {
    if (!typedNumber(tab, 1, 32)) return 1223;
    return std::nullopt;
}

void CTabFontPage::store() {
    const auto& core = coreFunctions();
    const int width = *typedNumber(tab, 1, 32);
    // Only real changes reach the core: with 8 read and "08" typed, the width is 8 again and no
    // call is made. The font is written only after chooseFont.
    if (width != tabRead_ && core.ENV_Write_Tab) core.ENV_Write_Tab(width);
    if (fontChanged_ && core.ENV_Write_Font) core.ENV_Write_Font(font, points);
}

void CPathPage::load() {
    folders.clear();
    const char* path = nullptr;
    if (auto get = coreFunctions().LOAD_GetSearchPath; get && get(&path) && path) {
        // The path is used only when the call reports success and sets the pointer. strnlen ends
        // the read at 4096 bytes if no terminator comes sooner.
        const std::string text(path, strnlen(path, kMaxSearchPath + 1));
        folders = splitSearchPath(qel::core::toNativePathList(text));
    }
    const auto file = profile();
    watchPointFolder = file.getString("Other", "WpSavePath");
    watchPointsWithProgram = file.getInt("Other", "SaveWpWithAbs", 1) == 1;
    otherFolder = file.getString("OTHER", "DefaultSavePath");
}

// Compares without regard to case, so "/Src" and "/src" count as one folder. A ';' is refused
// because it would split the entry in two when the path is read again.
CPathPage::Added CPathPage::addFolder(const std::string& folder) {
    if (!folderFitsSearchPath(folder)) return Added::Refused;
    for (const auto& listed : folders) {
        if (settings::equalsIgnoringCase(listed, folder)) return Added::AlreadyListed;
    }
    folders.push_back(folder);
    return Added::Yes;
}

std::optional<std::size_t> CPathPage::removeFolder(std::size_t index) {
    if (index >= folders.size()) return std::nullopt;
    folders.erase(folders.begin() + std::ptrdiff_t(index));
    if (folders.empty()) return std::nullopt;
    // The row that moves up takes the selection: removing row 0 of 3 selects 0, removing row 2 of
    // 3 selects 1.
    return std::min(index, folders.size() - 1);
}

// Works on plain numbers, apart from the list widget, and gives the new row or nullopt when there
// is none to select. A selection past the end is first pulled back to the last row.
std::optional<std::size_t> movedSelection(ListKey key, std::optional<std::size_t> selected, std::size_t count) {
    if (count == 0) return std::nullopt;
    const std::size_t last = count - 1;
    if (selected && *selected > last) selected = last;
    switch (key) {
    case ListKey::Home: return 0;
    case ListKey::End: return last;
    case ListKey::Up:
        if (!selected) return std::nullopt;
        return *selected > 0 ? *selected - 1 : 0;
    case ListKey::PageUp:
        if (!selected) return 0;
        // Comparing before subtracting keeps the unsigned row from wrapping below 0.
        return *selected > kListPage ? *selected - kListPage : 0;
    case ListKey::Down: return selected ? std::min(*selected + 1, last) : 0;
    // Without a selection this lands on the last row of the first page, or on the last row of a
    // shorter list.
    case ListKey::PageDown: return std::min(selected ? *selected + kListPage : kListPage - 1, last);
    }
    return selected;
}

// Empty folders pass; a filled one has to exist as a directory. One failure is returned at a time
// in the order tested, so 1257 comes before 1264 and 1225.
std::optional<int> CPathPage::check() const {
    if (!otherFolder.empty() && !isFolder(otherFolder)) return 1257;
    if (!watchPointFolder.empty() && !isFolder(watchPointFolder)) return 1264;
    if (!joinSearchPath(folders)) return 1225;
    return std::nullopt;
}

void CPathPage::store() {
    const auto& core = coreFunctions();
    const std::string joined = *joinSearchPath(folders);
    // A refusal by the core shows its message, and the path and folder settings below are still
    // written.
    if (core.LOAD_SetSearchPath && !core.LOAD_SetSearchPath(joined.c_str())) ERR_DispErrMsg();
    if (core.ENV_Write_Path) core.ENV_Write_Path(joined.c_str());
    auto file = profile();
    file.putString("OTHER", "DefaultSavePath", otherFolder);
    file.putInt("Other", "SaveWpWithAbs", watchPointsWithProgram ? 1 : 0);
    file.putString("Other", "WpSavePath", watchPointsWithProgram ? std::string() : watchPointFolder);
}

void CToolEntryPage::load() {
    const auto file = profile();
    makeFolder = file.getString("TOOL", "MAKE_DIR");
    makeCommand = file.getString("TOOL", "MAKE_ARG");
    // Zero-filled, so a missing reader leaves both texts empty. The string's own terminator lies
    // just past the 1024 bytes, so c_str still ends there if the buffer is filled whole.
    std::string program(kTextBuffer, '\0');
    std::string parameter(kTextBuffer, '\0');
    if (auto read = coreFunctions().ENV_Read_Editor) read(program.data(), parameter.data(), std::int32_t(kTextBuffer));
    editor = program.c_str();
    editorArguments = parameter.c_str();
}

void CToolEntryPage::store() {
    auto file = profile();
    file.putString("TOOL", "MAKE_DIR", makeFolder);
    file.putString("TOOL", "MAKE_ARG", makeCommand);
    if (auto write = coreFunctions().ENV_Write_Editor) write(editor.c_str(), editorArguments.c_str());
}

void COtherPage::load() {
    const auto file = profile();
    confirmClose = file.getInt("OTHER", "CONF", 1) != 0;
    closeOnError = file.getInt("OTHER", "ERR_EXIT", 1) != 0;
    stopEmulator = file.getInt("OTHER", "STOPEMULATOR", 1) != 0;
    hidePath = file.getInt("OTHER", "HIDEPATH", 1) != 0;
    keepDisplayMode = file.getInt("Program", "KEEP_DISPMODE", 0) != 0;
    // Capability answers of the target: 1015 an emulator that need not be
    // stopped, 1031 one debugger a target, 1037 several allowed by default.
    auto capability = [](std::int32_t code) {
        auto query = coreFunctions().IN1_Get_service_info;
        // A missing query function counts as the answer 0.
        return query ? query(code) : 0;
    };
    multiBoot = file.getInt("INIT", "MultiBoot", capability(1037) == 1 ? 1 : 0) != 0;
    stopEmulatorShown = capability(1015) != 1;
    // With 1015 answering 1, the box is shown only if 1038 is nonzero; 1031 answering 1 hides it
    // in either case.
    multiBootShown = (capability(1015) != 1 || capability(1038) != 0) && capability(1031) != 1;
    saveHistory = file.getInt("ScriptWindow", "SaveCmdHistory", 1) != 0;
    historyCount = file.getString("ScriptWindow", "HistroyCount", "100");
    warnUpdate = file.getInt("OTHER", "CheckUpdateTargetProgram", 1) != 0;
    displayLabels = file.getInt("AddressCombobox", "DisplayItems", 1) != 0;
    labelCount = std::to_string(file.getInt("AddressCombobox", "DisplayItemsCount", 30000));
}

std::optional<int> COtherPage::check() const {
    if (!typedNumber(historyCount, 0, 100, true)) return 1265;
    // Tested only while labels are displayed, the same condition under which store unwraps the
    // number. With the box off, the count in the profile stays as it was.
    if (displayLabels && !typedNumber(labelCount, 0, 30000)) return 1299;
    return std::nullopt;
}

void COtherPage::store() {
    auto file = profile();
    file.putInt("OTHER", "CONF", confirmClose);
    file.putInt("OTHER", "ERR_EXIT", closeOnError);
    file.putInt("OTHER", "STOPEMULATOR", stopEmulator);
    file.putInt("OTHER", "HIDEPATH", hidePath);
    file.putInt("Program", "KEEP_DISPMODE", keepDisplayMode);
    file.putInt("INIT", "MultiBoot", multiBoot);
    file.putInt("ScriptWindow", "SaveCmdHistory", saveHistory);
    if (saveHistory) file.putString("ScriptWindow", "HistroyCount", std::to_string(*typedNumber(historyCount, 0, 100, true)));
    file.putInt("OTHER", "CheckUpdateTargetProgram", warnUpdate);
    file.putInt("AddressCombobox", "DisplayItems", displayLabels);
    if (displayLabels) file.putInt("AddressCombobox", "DisplayItemsCount", *typedNumber(labelCount, 0, 30000));
    // The address fields fill their lists again under the new label settings.
    CVqComboBox::ClearList();
}

// Makes and loads a page at its first request and returns the same one afterwards, so edits
// survive moving between tabs. An index outside pages_ throws std::out_of_range from at().
CustomizePage& CustomizeSheet::show(std::size_t index) {
    auto& page = pages_.at(index);
    if (!page) {
        switch (index) {
        case 0: page = std::make_unique<CDownloadPage>(); break;
        case 1: page = std::make_unique<CTabFontPage>(); break;
        case 2: page = std::make_unique<CPathPage>(); break;
        case 3: page = std::make_unique<CToolEntryPage>(); break;
        default: page = std::make_unique<COtherPage>(); break;
        }
        page->load();
    }
    return *page;
}

// A page not made yet has nothing to fail.
std::optional<int> CustomizeSheet::leave(std::size_t index) const {
    const auto& page = pages_.at(index);
    return page ? page->check() : std::nullopt;
}

// The page in front is tested first, so its failure is reported ahead of the others. Storing waits
// until the whole set has passed, so a failing page leaves no settings half written.
bool CustomizeSheet::accept(std::size_t current, std::optional<int>& failed) {
    failed = leave(current);
    if (failed) return false;
    // A page left with a failing check never got further; every shown page
    // passes here unless it was changed behind the sheet's back.
    for (const auto& page : pages_) {
        if (page && page->check()) {
            failed = page->check();
            return false;
        }
    }
    for (const auto& page : pages_) {
        if (page) page->store();
    }
    return true;
}

}  // namespace qel::host::customize
