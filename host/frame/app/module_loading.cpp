// Start-up's loading of the libraries the definition file names.
#include "host/frame/app/definition_file.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "platform/ui/ui_services.h"

#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

namespace {

void showLoadError(const std::string& text) {
    auto& ui = qel::ui::uiServices();
    ui.beep();
    ui.messageBox(text, "Error", qel::ui::Buttons::Ok, qel::ui::Icon::Error);
}

// The error_code overload makes a path that cannot be examined count as missing instead of
// throwing during start-up.
bool existingFile(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}

}  // namespace

// Settles on a definition file, loads the three libraries it must name, then the optional engine.
// Returns 1 when the start can go on and 0 when it must end; libraries loaded before a failure
// stay listed in owned_ and are not unloaded here.
int CVqbCoreApp::LoadModules(const DefinitionChooser& choose, bool ctrlHeld) {
    SetProfilePath();
    std::string definition;
    {
        qel::settings::PrivateProfile own(profile_);
        definition = own.getString("Setting", "DefFileName");
        // All four must hold: with NextHide at 1 but the remembered file deleted, or with Ctrl
        // down, the selection below runs again.
        const bool remembered = !ctrlHeld && own.getInt("Setting", "NextHide", 0) != 0 &&
                                !definition.empty() && existingFile(definition);
        if (!remembered) {
            qel::host::DefinitionFileSelection selection(programFolder_, profile_);
            std::optional<std::string> chosen;
            // A single file is taken without asking, so the chooser, which may be empty, is needed
            // only otherwise.
            if (selection.takesSingleFile()) chosen = selection.accept(selection.files().front(), 1);
            else if (choose) chosen = choose(selection);
            else showLoadError("No definition file to start with: " + std::to_string(selection.files().size()) +
                               " in " + programFolder_.string() + " and none remembered in " + profile_.string() +
                               ".");
            if (!chosen) return 0;
            definition = *chosen;
            // Held until the instance check: a start that hands over to a running instance drops
            // it. The selection is captured by copy because the write can run after this block has
            // ended.
            HoldStartupWrite([selection] { selection.rememberChoice(); });
        }
    }
    if (definition.empty()) return 0;
    definitionFile_ = definition;

    const qel::settings::PrivateProfile def(definition);
    applicationName_ = qel::host::productName(definition);
    // Run again now that applicationName_ is set; the DLLBASEADDRESS writes below use the profile_
    // this leaves.
    SetProfilePath();
    // Where each library was loaded, written in one rewrite of the settings
    // file (each costs a flush to the disk), also when a later one fails:
    // then at once, since the start ends; else once the start goes on.
    std::vector<std::pair<std::string, std::string>> loaded;
    // Sees `loaded` by reference, so it writes what has been loaded by the time of the call: if
    // PARLEX fails, the entries for VQBDLL and VQBGUI.
    const auto record = [this, &loaded] { qel::settings::PrivateProfile(profile_).putStrings("DLLBASEADDRESS", loaded); };

    struct Required {
        const char* key;
        qel::ModuleHandle* handle;
    };
    for (const Required& library : {Required{"VQBDLL", &core_}, Required{"VQBGUI", &targetGui_},
                                    Required{"PARLEX", &transport_}}) {
        const std::string name = def.getString("DLLNAME", library.key);
        const auto location = qel::host::locateLibrary(library.key, name, definition, programFolder_);
        if (!location.error.empty()) {
            record();
            showLoadError(location.error);
            return 0;
        }
        const qel::ModuleHandle handle = qel::module::loadModule(location.path.c_str());
        if (!handle) {
            record();
            showLoadError(name + " is not found.");
            return 0;
        }
        *library.handle = handle;
        // owned_ gets the address of the member, not the handle's value, so the member must stay
        // in place as long as the entry is used.
        owned_.emplace_back(name, library.handle);
        loaded.emplace_back(name, qel::host::moduleHandleText(handle));
    }

    const std::string engine = def.getString("DLLNAME", "YBEngine");
    if (!engine.empty()) {
        // An engine that cannot be had leaves the custom windows disabled,
        // with nothing to report.
        const auto location = qel::host::locateLibrary("YBEngine", engine, definition, programFolder_);
        if (location.error.empty()) macroEngine_ = qel::module::loadModule(location.path.c_str());
        if (macroEngine_) {
            owned_.emplace_back(engine, &macroEngine_);
            using Initialize = int (*)();
            if (auto init = reinterpret_cast<Initialize>(
                    qel::module::findEntryPoint(macroEngine_, "InitializeMDIChildFrame")))
                init();
        }
        // Unlike a required library, the engine is entered even when it did not load.
        loaded.emplace_back(engine, qel::host::moduleHandleText(macroEngine_));
    }
    // Both values are captured by copy, since `loaded` is gone once this method returns.
    HoldStartupWrite([profile = profile_, loaded] {
        qel::settings::PrivateProfile(profile).putStrings("DLLBASEADDRESS", loaded);
    });
    return 1;
}
