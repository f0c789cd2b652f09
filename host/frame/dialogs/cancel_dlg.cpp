/*
 * Builds, places and shows the dialog in the constructor, then relies on CheckCancel to keep it
 * alive during long work. Each poll updates the bar and runs waiting events, which is how a click
 * on Cancel reaches reject and sets the flag that the poll returns.
 */
#include "host/frame/dialogs/cancel_dlg.h"

#include "host/frame/app/held_close.h"
#include "host/frame/dialogs/progress_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Titles and messages are kept to 255 characters.
QString cut(const char* text) { return QString::fromLocal8Bit(text ? text : "").left(255); }

}  // namespace

CCancelDlg::CCancelDlg(const char* title, const char* message, std::int32_t total,
                       QWidget* parent)
    : QDialog(parent), percent_(total) {
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(cut(message), this);
    bar_ = new qel::host::ProgressBar(this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addWidget(cancelButton_, 0, Qt::AlignHCenter);
    connect(cancelButton_, &QPushButton::clicked, this, &CCancelDlg::reject);
    setWindowTitle(cut(title));
    setModal(false);
    if (!percent_.displayed()) bar_->hide();
    adjustSize();

    // Taken before show(), while the active window is still the one that started the work.
    // adjustSize has already run, so width() and height() give the final size for centring.
    QWidget* reference = parent ? parent : QApplication::activeWindow();
    if (reference) {
        const QPoint centre = reference->frameGeometry().center();
        move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
    disabled_.disable(reference && reference != this ? reference : nullptr);
    // Disabling a parent in Qt also disables its children, this dialog included; without this the
    // Cancel button could not be clicked.
    setEnabled(true);
}

CCancelDlg::~CCancelDlg() = default;

int CCancelDlg::CheckCancel(std::int32_t position) {
    position_ = position;
    if (const auto percent = percent_.update(position)) bar_->setPercent(*percent);
    qel::host::pumpWhileBusy(false);
    // Read after the pump, since the click or the close request may have arrived in it. The flag
    // is never cleared, so later polls keep returning 1.
    if (qel::host::closeHeld()) cancelled_ = 1;
    return cancelled_;
}

int CCancelDlg::PaintCount() const { return bar_->paintCount(); }

void CCancelDlg::reject() {
    cancelled_ = 1;
    QDialog::reject();
}
