#include "host/frame/dialogs/stop_dlg_core.h"

#include "host/frame/app/held_close.h"
#include "host/frame/views/option_menu.h"

#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

CStopDlgCore::CStopDlgCore(QWidget* parent, const char* caption)
    : QDialog(parent), parent_(parent), caption_(QString::fromLocal8Bit(caption ? caption : "")) {
    setWindowTitle(QStringLiteral("Running..."));
    auto* layout = new QVBoxLayout(this);
    stopButton_ = new QPushButton(QStringLiteral("STOP"), this);
    layout->addWidget(stopButton_);
    connect(stopButton_, &QPushButton::clicked, this, &CStopDlgCore::reject);
    disabled_.disable(qel::host::mainWindowOf(nullptr));
    if (parent) disabled_.disable(parent);
    // The dialog itself stays usable while its parent is disabled.
    setEnabled(true);
}

CStopDlgCore::~CStopDlgCore() = default;

int CStopDlgCore::Create() {
    QWidget* anchor = parent_ ? parent_.data() : qel::host::mainWindowOf(nullptr);
    // A child window, such as the script window in the main window's
    // windows area, has its frame inside its own rectangle.
    if (anchor) move(anchor->isWindow() ? anchor->frameGeometry().topLeft() : anchor->mapToGlobal(QPoint(0, 0)));
    if (!caption_.isEmpty()) setWindowTitle(caption_);
    setModal(false);
    show();
    return 1;
}

int CStopDlgCore::Check_Stop() {
    qel::host::pumpWhileBusy(qel::host::targetRunning());
    // The desktop's close stops the work as the button does.
    if (qel::host::closeHeld()) stop_ = 1;
    return stop_;
}

int CStopDlgCore::DestroyWindow() {
    disabled_.release();
    destroying_ = true;
    close();
    destroying_ = false;
    return 1;
}

void CStopDlgCore::reject() {
    stop_ = 1;
    QDialog::reject();
}
