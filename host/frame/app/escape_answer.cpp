#include "host/frame/app/escape_answer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

namespace qel::host {
namespace {

// The one button of the role, or null when there is none or more than one.
QAbstractButton* onlyOfRole(const QMessageBox& box, QMessageBox::ButtonRole role) {
    QAbstractButton* found = nullptr;
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) != role) continue;
        if (found) return nullptr;
        found = button;
    }
    return found;
}

}  // namespace

// The order Qt's own box follows when Escape is pressed, so that a box ended
// for the person answers as their Escape would have, whatever its buttons.
QAbstractButton* escapeButtonOf(const QMessageBox& box) {
    if (QAbstractButton* named = box.escapeButton()) return named;
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) return cancel;
    const QList<QAbstractButton*> buttons = box.buttons();
    if (buttons.size() == 1) return buttons.front();
    if (QAbstractButton* reject = onlyOfRole(box, QMessageBox::RejectRole)) return reject;
    return onlyOfRole(box, QMessageBox::NoRole);
}

void endWithEscapeAnswer(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        if (QAbstractButton* escape = escapeButtonOf(*box)) {
            escape->click();
            return;
        }
    }
    // Not reject(): a dialog that ends only with OK refuses its own
    // rejection, and would keep its caller waiting for nobody.
    dialog.done(QDialog::Rejected);
}

}  // namespace qel::host
