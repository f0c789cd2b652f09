// The desktop's application object. Every event any loop delivers (the main
// loop, a progress box's, a message box's, a dialog's exec, a stray
// processEvents) passes through notify, so that is where the depth of event
// delivery is counted: a handler run below target work is known as nested
// there, whichever pump ran it, and the target's turn refuses its work.
#pragma once

#include "platform/portable_types.h"

#include <QApplication>

namespace qel::host {

class QEL_EXPORT CountingApplication : public QApplication {
public:
    CountingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qel::host
