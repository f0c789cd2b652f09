/*
 * Loads the add-in libraries that the definition file lists and keeps those that can open windows.
 * Read takes each section through locating, loading, looking up entry points and checking; only an
 * entry that passes is initialized and stored, and the rest leave a reason for skippedMessage.
 * Each stored entry owns its library, so the handles and function pointers taken from the table
 * are good only while it lives.
 */
#include "host/frame/addins/add_in_windows.h"

#include "host/frame/app/definition_file.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"

#include <string>
#include <utility>
#include <vector>

namespace qel::host {

namespace {
constexpr std::int32_t kHardwareBreakWindow = 41212;
constexpr std::int32_t kTracePointWindow = 41216;
// " Window", which the error message leaves out of a title.
constexpr std::size_t kWindowSuffixLength = 7;
}  // namespace

OptionalWindowEntry::~OptionalWindowEntry() {
    if (module) module::freeModule(module);
}

std::string addInErrorName(const std::string& title) {
    // "Trace Window" has 12 characters and gives "Trace". The cut goes by length alone, and a
    // title of seven characters or fewer gives an empty name.
    return title.size() <= kWindowSuffixLength ? std::string()
                                                : title.substr(0, title.size() - kWindowSuffixLength);
}

void AddInWindowTable::Read(const std::filesystem::path& definitionFile,
                            const std::filesystem::path& profile, const Locator& locate) {
    const settings::PrivateProfile definition(definitionFile);
    // Where each library was loaded, written in one rewrite of the settings
    // file at the end: each rewrite costs a flush to the disk.
    std::vector<std::pair<std::string, std::string>> loaded;
    const std::int32_t count = definition.getInt("GENERAL", "WindowCount", 0);
    // A WindowCount of 3 reads Window0, Window1 and Window2; a missing count reads none.
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string section = "Window" + std::to_string(i);
        auto entry = std::make_unique<OptionalWindowEntry>();
        const std::string moduleName = definition.getString(section, "Module", "");
        entry->Title = definition.getString(section, "Title", "");
        entry->ID = definition.getInt(section, "ID", -1);
        const std::filesystem::path file = locate ? locate(moduleName) : std::filesystem::path();
        if (!file.empty()) entry->module = module::loadModule(file.c_str());
        // A library that did not load is recorded too, with the text for a null handle.
        if (!moduleName.empty()) loaded.emplace_back(moduleName, moduleHandleText(entry->module));

        // Null covers three cases alike: no library, no name under the key, and a name the library
        // does not export.
        const auto lookUp = [&](const char* key) -> void* {
            const std::string name = definition.getString(section, key, "");
            return entry->module && !name.empty() ? module::findEntryPoint(entry->module, name.c_str())
                                                  : nullptr;
        };
        entry->Initialize = reinterpret_cast<OptionalWindowEntry::InitializeFn>(lookUp("Initialize"));
        entry->Create = reinterpret_cast<OptionalWindowEntry::CreateFn>(lookUp("Create"));
        entry->IsEnableToOpen = reinterpret_cast<OptionalWindowEntry::IsEnableToOpenFn>(lookUp("IsEnableToOpen"));
        entry->GetOptionMenuID =
            reinterpret_cast<OptionalWindowEntry::GetOptionMenuIdFn>(lookUp("GetOptionMenuID"));
        entry->Append = definition.getInt(section, "Append", 0);

        // Checked before the library runs anything: a library that starts
        // making window templates must stay loaded while they exist.
        std::string reason;
        // The tests run from the library inwards and the first failure is the one reported.
        if (!entry->module) reason = file.empty() ? "no library" : "the library does not load";
        else if (entry->ID == -1) reason = "no ID";
        else if (!entry->Initialize || !entry->Create || !entry->IsEnableToOpen || !entry->GetOptionMenuID)
            reason = "an entry point is missing";
        if (!reason.empty()) {
            skipped_.push_back({section, moduleName, reason});
            // Leaving the loop body destroys the entry, which unloads its library if one was
            // loaded.
            continue;
        }
        entry->Initialize();
        // Entries are held by pointer, so what find returns stays in place while the vector grows.
        entries_.push_back(std::move(entry));
    }
    settings::PrivateProfile(profile).putStrings("DLLBASEADDRESS", loaded);
}

// Ids are not checked for duplicates as they are read; the earlier section wins.
OptionalWindowEntry* AddInWindowTable::find(std::int32_t windowId) const {
    for (const auto& entry : entries_) {
        if (entry->ID == windowId) return entry.get();
    }
    return nullptr;
}

// Table order decides between the two kinds. The entry keeps ownership, so the caller must not
// free the handle.
ModuleHandle AddInWindowTable::hardwareEventModule() const {
    for (const auto& entry : entries_) {
        if (entry->ID == kHardwareBreakWindow || entry->ID == kTracePointWindow) return entry->module;
    }
    return nullptr;
}

std::string AddInWindowTable::skippedMessage() const {
    if (skipped_.empty()) return {};
    std::string text = "These add-in windows were left out:";
    for (const SkippedAddIn& s : skipped_) {
        // A section without a Module value gives a line such as "[Window2] (no Module): no
        // library".
        text += "\n[" + s.section + "] " + (s.module.empty() ? std::string("(no Module)") : s.module) + ": " +
                s.reason;
    }
    return text;
}

}  // namespace qel::host
