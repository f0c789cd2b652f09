/*
 * Builds a hidden row of labels and read-only edits, and returns the bar with its edits in the
 * order of the fields, for the caller to place, fill and show.
 */
#include "addins/rtos/tasktrace/task_dialog_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qel::rtos {

std::pair<QWidget*, std::vector<QLineEdit*>> makeDialogBar(const char* name,
                                                           std::initializer_list<DialogBarField> fields) {
    // Made without a parent, so the caller has to give it one or delete it; the labels and edits
    // become its children through the layout and go with it.
    auto* bar = new QFrame;
    bar->setObjectName(QString::fromLatin1(name));
    // A border at its bottom, as the bar sits above the view.
    bar->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    std::vector<QLineEdit*> edits;
    for (const DialogBarField& f : fields) {
        if (f.label && *f.label) layout->addWidget(new QLabel(QString::fromLatin1(f.label)));
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        edit->setObjectName(QString::number(f.id));
        // With a digit 7 pixels wide, 10 characters ask for 7 * 10 + 12 = 82 pixels.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * f.characters + 12);
        layout->addWidget(edit, f.stretch);
        edits.push_back(edit);
    }
    bar->hide();
    return {bar, edits};
}

}  // namespace qel::rtos
