// The answer a dialog gets when nobody is left to give one: a box, or any
// other dialog, ended by the desktop's close takes what the person's Escape
// would have given it, never a consent they did not give.
#pragma once

#include "platform/portable_types.h"

class QAbstractButton;
class QDialog;
class QMessageBox;

namespace qel::host {

// The button a box's Escape presses: the one the box names, else Cancel,
// else the only button of a box that has one (OK), else its one button that
// rejects (Abort, Close), else its one button without a role (No); null
// when the box has none of these (Escape then does nothing).
QEL_EXPORT QAbstractButton* escapeButtonOf(const QMessageBox& box);

// Ends the dialog with its Escape answer: a box by its escape button (as
// rejected when it has none), any other dialog as rejected.
QEL_EXPORT void endWithEscapeAnswer(QDialog& dialog);

}  // namespace qel::host
