#include "qt_application_fixture.h"

#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qel::host::test {

namespace {

int argc = 1;
char name[] = "host_tests";
char* argv[] = {name, nullptr};

// Owns the application once a test made it and ends it after the last test,
// while Qt's own statics still stand (ending it at exit crashes).
class QtEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { application.reset(); }
    std::unique_ptr<QApplication> application;
};

// Google Test owns the environment.
QtEnvironment* const environment =
    static_cast<QtEnvironment*>(::testing::AddGlobalTestEnvironment(new QtEnvironment));

}  // namespace

void ensureQApplication() {
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The tests measure pixels at the screen's own scale, whatever scaling
    // the user's desktop asks of Qt.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        ::unsetenv(name);
    environment->application = std::make_unique<qel::host::CountingApplication>(argc, argv);
}

void QtWidgetTest::SetUp() {
    ensureQApplication();
    profile_ = folder_.path() / "qelvar.ini";
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) configHome_ = home;
    ::setenv("XDG_CONFIG_HOME", (folder_.path() / "config").c_str(), 1);
    vqbApp().SetProfileFile(profile_);
    vqbApp().SetInitial(0);
    vqbApp().SetQuitFlag(0);
    vqbApp().SetResume(0);
}

void QtWidgetTest::TearDown() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (configHome_) ::setenv("XDG_CONFIG_HOME", configHome_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    vqbApp().SetProfileFile({});
    vqbApp().SetInitial(1);
    vqbApp().SetQuitFlag(0);
    vqbApp().SetResume(0);
}

std::string QtWidgetTest::profileValue(const char* section, const char* key) const {
    return AfxGetProfileString(section, key, "<none>");
}

std::filesystem::path saveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::path(QELVAR_BIN_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    widget.grab().save(QString::fromStdString(file.string()));
    return file;
}

}  // namespace qel::host::test
