#include "host/frame/main_frame.h"

namespace qel::host {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Qelvar");
    resize(1024, 768);
}

}  // namespace qel::host
