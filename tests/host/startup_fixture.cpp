/*
 * Gives each start-up test a fresh program tree, fresh application state and an empty call log,
 * and puts the process-wide state back afterwards. A test writes its definition file, starts the
 * program, then reads the log and the recorded message boxes. The environment variable, the
 * application object, the installed user interface and the run state cache outlive a fixture, so
 * both SetUp and TearDown reset them.
 */
#include "tests/host/startup_fixture.h"

#include "host/frame/app/run_state.h"
#include "platform/settings/private_profile.h"

#include <cstdlib>
#include <fstream>

extern "C" __attribute__((visibility("default"))) void qel_stub_record(const char* text) {
    qel::host::test::stubLog().emplace_back(text);
}

namespace qel::host::test {

std::vector<std::string>& stubLog() {
    static std::vector<std::string> log;
    return log;
}

void StartupTest::SetUp() {
    vqbApp().Reset();
    bin_ = root_.path() / "bin";
    lib_ = root_.path() / "lib";
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(lib_);
    // Read before the variable is overwritten. When it was not set, configHome_ stays empty and
    // TearDown removes the variable instead of restoring it.
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) configHome_ = home;
    ::setenv("XDG_CONFIG_HOME", (root_.path() / "config").c_str(), 1);
    settings_ = root_.path() / "config" / "qelvar";
    // The cases write the user's settings before the program runs, as a
    // program that ran before would have left them; the folder comes first.
    std::filesystem::create_directories(settings_);
    vqbApp().SetProgramFolder(bin_);
    vqbApp().SetApplicationName("qelvar");
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    runStateCache().reset();
    stubLog().clear();
}

void StartupTest::TearDown() {
    if (configHome_) ::setenv("XDG_CONFIG_HOME", configHome_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    vqbApp().Reset();
    ui::installUiServices(nullptr);
    runStateCache().reset();
}

std::filesystem::path StartupTest::writeProgramFile(const std::string& name,
                                                    const std::string& text) const {
    const auto path = bin_ / name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::filesystem::path StartupTest::writeDefinition(const std::string& core, const std::string& gui,
                                                   const std::string& transport,
                                                   const std::string& engine,
                                                   const std::string& product) {
    std::string text = "[GENERAL]\nProductName=" + product + "\n[DLLNAME]\nVQBDLL=" + core +
                       "\nVQBGUI=" + gui + "\nPARLEX=" + transport + "\n";
    // The text still ends inside [DLLNAME] here, so the engine's line joins that section.
    if (!engine.empty()) text += "YBEngine=" + engine + "\n";
    const auto path = writeProgramFile("target.def", text);
    settings::PrivateProfile own(settings_ / "qelvar.ini");
    own.putString("Setting", "DefFileName", path.string());
    own.putInt("Setting", "NextHide", 1);
    return path;
}

std::vector<std::string> StartupTest::messages() const {
    std::vector<std::string> texts;
    for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
    return texts;
}

}  // namespace qel::host::test
