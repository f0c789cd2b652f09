/*
 * Shows a frameless one-line prompt, a label and an edit, laid over the bottom of a given window.
 * Enter in the edit accepts the dialog, and Text gives what was typed. Place does all the sizing,
 * mostly in average character widths of the font, and runs at construction and again at each show,
 * so a window that moved or was resized in between is followed.
 */
#include "host/srcwin/command_data_dlg.h"

#include <QFontDatabase>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace {
constexpr int kEditColumn = 16;
constexpr int kRightMargin = 18;
constexpr int kAboveBottom = 2;
}  // namespace

CCommandDataDlg::CCommandDataDlg(QWidget* window)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), window_(window) {
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    label_ = new QLabel(QStringLiteral("Enter Command Data:"), this);
    edit_ = new QLineEdit(this);
    connect(edit_, &QLineEdit::returnPressed, this, &QDialog::accept);
    setModal(true);
    Place();
}

QString CCommandDataDlg::Text() const { return edit_->text(); }

void CCommandDataDlg::Place() {
    const int character = std::max(1, fontMetrics().averageCharWidth());
    const int rowHeight = edit_->sizeHint().height() + 4;
    int width = 60 * character;
    QPoint topLeft(0, 0);
    // QPointer turns null when the window is destroyed; the dialog then goes to the screen origin,
    // 60 characters wide.
    if (window_) {
        // The window's own rectangle, its client area's bottom, in screen
        // coordinates.
        auto* sub = qobject_cast<QMdiSubWindow*>(window_.data());
        const QWidget* client = sub && sub->widget() ? sub->widget() : window_.data();
        width = window_->width();
        const int bottom = client->mapToGlobal(QPoint(0, client->height())).y() - kAboveBottom;
        topLeft = QPoint(window_->mapToGlobal(QPoint(0, 0)).x(), bottom - rowHeight);
    }
    setGeometry(QRect(topLeft, QSize(width, rowHeight)));
    setFixedSize(width, rowHeight);
    // Sixteen characters, or more where the label's font needs them.
    const int column = std::max(kEditColumn * character, label_->sizeHint().width() + 8);
    label_->setGeometry(4, 0, column - 8, rowHeight);
    // For a width of 480, characters of 8 and a column of 128, the edit gets 480 - 128 - 16 = 336.
    edit_->setGeometry(column, 2, std::max(character, width - column - (kRightMargin - kEditColumn) * character),
                       edit_->sizeHint().height());
}

void CCommandDataDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Place();
    edit_->setFocus();
}
