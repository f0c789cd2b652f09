#include "qt_application_fixture.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace qel::host::test {

void ensureQApplication() {
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "host_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt objects of later tests need it.
    static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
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
