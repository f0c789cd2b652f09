#include "qt_application_fixture.h"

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
    environment->application = std::make_unique<QApplication>(argc, argv);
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
