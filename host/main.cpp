#include "host/frame/command_line.h"
#include "host/frame/desktop_startup.h"
#include "host/frame/qt_ui_services.h"
#include "host/frame/vqb_core_app.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <system_error>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qel::ui::installUiServices(std::make_shared<qel::host::QtUiServices>());
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = argv[0];
    qel::host::DesktopStartup startup(vqbApp(), program.string(),
                                      qel::host::joinArguments(argc, argv));
    int code = 0;
    if (startup.InitInstance()) code = application.exec();
    const int exitCode = startup.ExitInstance();
    qel::ui::installUiServices(nullptr);
    return code ? code : exitCode;
}
