#include "host/frame/main_frame.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qel::host::MainFrame frame;
    frame.show();
    return app.exec();
}
