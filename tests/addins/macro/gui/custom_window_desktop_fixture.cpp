/*
 * Sets up what the desktop tests share within one process. The QApplication and the two libraries
 * are created once and never deleted, while the profile and the modules are set on the application
 * again at every start.
 */
#include "custom_window_desktop_fixture.h"

#include "host/frame/app/vqb_core_app.h"
#include "tests/support/loaded_library.h"
#include "tests/support/screenshot.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace qel::test::macro {

// QApplication keeps references to argc and argv, so they are static to outlive this call.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "custom_window_gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new qel::host::CountingApplication(argc, argv);
}

std::optional<std::string> startApplication(const std::filesystem::path& profile) {
    ensureApplication();
    // Kept to the end of the process: the windows' code stays loaded.
    static const auto* core = new LoadedLibrary("libqelvardll.so");
    // A failed load is kept too: later calls return the same error without trying again.
    static const auto* gui = new LoadedLibrary("libqelvargui.so");
    if (!*core) return core->error();
    if (!*gui) return gui->error();
    CVqbCoreApp& app = vqbApp();
    app.SetModules(core->get(), gui->get(), nullptr, nullptr);
    app.SetProfileFile(profile);
    app.SetInitial(0);
    app.SetResume(0);
    return std::nullopt;
}

// Each handler's index equals its code, 0 to 18, so callers can pick one by indexing with the
// code.
std::vector<HandlerSpec> listeners() {
    std::vector<HandlerSpec> all;
    for (std::uint32_t code = 0; code < 19; ++code) all.push_back({code, {}});
    return all;
}

std::string writeProgram(const std::filesystem::path& file, const WindowProgram& program) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.module.data()), std::streamsize(program.module.size()));
    return file.string();
}

std::filesystem::path screenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(QEL_TEST_ARTIFACTS);
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    // A failed save marks the test as failed but lets it go on.
    EXPECT_TRUE(saveScreenshot(widget, path)) << path;
    return path;
}

}  // namespace qel::test::macro
