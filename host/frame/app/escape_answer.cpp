#include "host/frame/app/escape_answer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

namespace qel::host {

QAbstractButton* escapeButtonOf(const QMessageBox& box) {
    if (QAbstractButton* named = box.escapeButton()) return named;
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::No})
        if (QAbstractButton* button = box.button(answer)) return button;
    const QList<QAbstractButton*> buttons = box.buttons();
    return buttons.size() == 1 ? buttons.front() : nullptr;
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
