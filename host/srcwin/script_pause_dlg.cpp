/*
 * Builds two modal dialogs that share one layout and are placed by the script window's corner. The
 * pause dialog only waits for its button. The sleep dialog is driven by its timer: showing it
 * starts the ticks, each tick lowers the count and redraws the label, and the tick that reaches
 * zero closes it.
 */
#include "host/srcwin/script_pause_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

void placeOverScriptWindow(QDialog& dialog, const QWidget* window) {
    if (!window) return;
    const int border = dialog.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // With a frame width of 2 the inset is 3 pixels both across and down. The sum is in screen
    // coordinates, because the dialogs have no parent to be placed against.
    const int inset = 2 * border - 1;
    dialog.move(window->mapToGlobal(QPoint(0, 0)) + QPoint(inset, inset));
}

namespace {

void informationLayout(QDialog& dialog, QWidget* information, QDialogButtonBox::StandardButton button) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Information:"), &dialog));
    layout->addWidget(information);
    auto* buttons = new QDialogButtonBox(button, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace

CScriptPauseDlg::CScriptPauseDlg(const QWidget* window, const QString& message) : QDialog(nullptr) {
    setWindowTitle(QStringLiteral("Pause"));
    auto* text = new QLineEdit(message, this);
    text->setReadOnly(true);
    text->setMinimumWidth(280);
    informationLayout(*this, text, QDialogButtonBox::Ok);
    setModal(true);
    placeOverScriptWindow(*this, window);
}

CScriptSleepDlg::CScriptSleepDlg(const QWidget* window, int seconds) : QDialog(nullptr), remaining_(seconds) {
    setWindowTitle(QStringLiteral("Sleep"));
    label_ = new QLabel(QString::number(remaining_), this);
    label_->setMinimumWidth(200);
    informationLayout(*this, label_, QDialogButtonBox::Cancel);
    setModal(true);
    placeOverScriptWindow(*this, window);
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &CScriptSleepDlg::tick);
}

void CScriptSleepDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starting here and not in the constructor keeps the count whole until the dialog is shown.
    tick_.start();
}

void CScriptSleepDlg::tick() {
    --remaining_;
    label_->setText(QString::number(remaining_));
    // From 3 the label shows 2, 1 and 0, and the third tick closes the dialog. It closes through
    // reject, so the result code is the same as for Cancel; Remaining tells the two apart.
    if (remaining_ == 0) {
        tick_.stop();
        reject();
    }
}
