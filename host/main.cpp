#include "host/frame/automation/automation_mode.h"
#include "host/frame/main_frame.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The automation switches need no window.
    if (const auto status = qel::host::automation::runAutomationCommandLine(argc, argv)) return *status;
    QApplication app(argc, argv);
    qel::host::MainFrame frame;
    frame.show();
    return app.exec();
}
