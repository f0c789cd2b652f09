/*
 * Loads the core, GUI and transport libraries once per process and rebuilds the application
 * object's state around them for each test. SetUp hands the three handles to the application,
 * points it at a profile in the test's temporary folder, then installs the recording user
 * interface and presenter, which TearDown removes again. While a test runs, the presenter answers
 * sheets from its queues, and the helpers read or write the same profile the code under test uses.
 * Error numbers are read and set through functions looked up in the loaded core.
 */
#include "settings_fixture.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "tests/support/loaded_library.h"

#include <dlfcn.h>

#include <fstream>
#include <sstream>

namespace qel::targetgui::test {
namespace {

// RTLD_NOW asks for all undefined functions to be resolved at load, so an incomplete library fails
// here and not at some later call.
void* openLibrary(const char* name) { return qel::test::openBuiltLibrary(name, RTLD_NOW); }

template <class F>
F coreFunction(const char* name) {
    // The cast checks nothing: F must match the exported function's signature, and a name the core
    // does not export gives null.
    return reinterpret_cast<F>(::dlsym(coreModule(), name));
}

}  // namespace

// Kept loaded to the end of the process: the core ends its work with the
// target only when it is unloaded, after the transport.
void* coreModule() {
    // A failed load is kept as null too and is not tried again, so SetUp then fails for every test
    // of the process.
    static void* const core = openLibrary("libqelvardll.so");
    return core;
}

void* guiModule() {
    static void* const gui = openLibrary("libqelvargui.so");
    return gui;
}

void* transportModule() {
    // Runs once, with the static's initialisation, so the core is given the transport's handle a
    // single time however many tests call this.
    static void* const transport = [] {
        void* handle = openLibrary("libparlex.so");
        using SetParlex = std::int32_t (*)(void*);
        if (handle && coreModule()) reinterpret_cast<SetParlex>(::dlsym(coreModule(), "ENV_SetParlexInstance"))(handle);
        return handle;
    }();
    return transport;
}

bool RecordingPresenter::runSheet(PropertySheet& sheet) {
    shown.push_back(sheet.caption());
    if (scripts_.empty()) return false;
    // The script leaves the queue before it runs, so a sheet shown from inside it takes the next
    // script. The caption is recorded even when no script is left, but such a sheet is never
    // opened.
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    sheet.open(*this);
    return script(sheet);
}

bool RecordingPresenter::runLanDialog(LanConfigDialog& dialog) {
    shown.push_back(dialog.caption());
    if (lanScripts_.empty()) return false;
    LanScript script = std::move(lanScripts_.front());
    lanScripts_.pop_front();
    dialog.activate(*this);
    return script(dialog);
}

std::optional<std::string> RecordingPresenter::chooseFile(const FileChoice& choice) {
    fileChoices.push_back(choice);
    // Nullopt comes back both for an empty queue and for a queued nullopt.
    if (files_.empty()) return std::nullopt;
    auto path = std::move(files_.front());
    files_.pop_front();
    return path;
}

std::optional<std::string> RecordingPresenter::chooseFolder(const std::string& title, const std::string&) {
    shown.push_back(title);
    return std::nullopt;
}

bool pressOk(PropertySheet& sheet) { return !sheet.ok().has_value(); }

void SettingsTest::SetUp() {
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_NE(coreModule(), nullptr) << ::dlerror();
    ASSERT_NE(guiModule(), nullptr) << ::dlerror();
    ASSERT_NE(transportModule(), nullptr) << ::dlerror();
    // Start-up places the profile in the initial folder, under the
    // program's name.
    profile_ = folder_.path() / "qelvar.ini";
    // Every start-up of the test process may run beside the others.
    std::ofstream(profile_) << "[INIT]\nMULTIBOOT=1\n";
    vqbApp().SetModules(coreModule(), guiModule(), transportModule(), nullptr);
    vqbApp().SetProgramFolder(folder_.path());
    vqbApp().SetApplicationName("qelvar");
    vqbApp().Options() = {};
    vqbApp().Options().initialFolderGiven = 1;
    vqbApp().Options().initialFolder = folder_.path().string();
    vqbApp().SetDefFilename({});
    // Must follow the folder, name and options set above.
    vqbApp().SetProfilePath();
    ASSERT_EQ(vqbApp().ProfilePath(), profile_);
    vqbApp().SetQuitFlag(0);
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    presenter_ = std::make_shared<RecordingPresenter>();
    installSheetPresenter(presenter_);
    ERR_Init();
    host::runStateCache().reset();
}

void SettingsTest::TearDown() {
    installSheetPresenter(nullptr);
    ui::installUiServices(nullptr);
    vqbApp().SetQuitFlag(0);
    vqbApp().SetDefFilename({});
    vqbApp().ReleaseInstance();
}

std::optional<std::string> SettingsTest::key(const std::string& section, const std::string& name) const {
    return settings::PrivateProfile(profile_.string()).find(section, name);
}

void SettingsTest::write(const std::string& section, const std::string& name, const std::string& value) const {
    AfxWriteProfileString(section.c_str(), name.c_str(), value.c_str(), nullptr);
}

std::string SettingsTest::profileText() const {
    std::ifstream in(profile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path SettingsTest::writeFile(const std::string& name, const std::string& text) const {
    const auto path = folder_.path() / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void SettingsTest::setDefinition(const std::map<std::string, std::map<std::string, std::string>>& sections) {
    std::string text;
    // For example {"INIT": {"USE_EM9300": "1"}} becomes "[INIT]", then "USE_EM9300=1". A second
    // call replaces the whole file.
    for (const auto& [section, keys] : sections) {
        text += "[" + section + "]\n";
        for (const auto& [name, value] : keys) text += name + "=" + value + "\n";
    }
    vqbApp().SetDefFilename(writeFile("qelvar.def", text).string());
}

std::uint32_t SettingsTest::currentError() const {
    return coreFunction<std::uint32_t (*)()>("ERR_GetErrID")();
}

void SettingsTest::setError(std::uint32_t number) const { coreFunction<void (*)(std::uint32_t)>("ERR_SetErrID")(number); }

std::vector<std::string> SettingsTest::messages() const {
    std::vector<std::string> texts;
    for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
    return texts;
}

}  // namespace qel::targetgui::test

namespace qel::targetgui::test {

std::unique_ptr<EmemSheet> SettingsTest::makeSheet(bool viewMode, McuRecord record) {
    // The target keeps a reference to log_ and a callback into this fixture, so the sheet must not
    // outlive the test. Errors it sets land in the core, where currentError() finds them.
    return std::make_unique<EmemSheet>(true, record, viewMode,
                                       std::make_unique<StandInTarget>(log_, [this](std::uint32_t n) { setError(n); }));
}

}  // namespace qel::targetgui::test
