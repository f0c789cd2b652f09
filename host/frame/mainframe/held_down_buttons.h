// A button the person holds down keeps the state it was pressed in until it
// is let go. Greyed under the pointer (work that holds the target for a
// moment greys the commands that need it, and a slow link makes even a
// client's read last that long), it would take the press back with nothing
// done and nothing said, and be drawn usable again as the work ends. Kept,
// its release runs the command, which goes ahead once the work is over or
// is refused with the running-target answer while it still runs; the state
// held back is set as the button is let go.
#pragma once

#include "platform/portable_types.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;

namespace qel::host {

class QEL_EXPORT HeldDownButtons : public QObject {
public:
    // `again` sets the commands' states anew; called as a button whose
    // greying was held back is let go.
    explicit HeldDownButtons(std::function<void()> again) : again_(std::move(again)) {}

    // Sets `action`'s state, unless that would grey a button of it the
    // person holds down.
    void setEnabled(QAction& action, bool enabled);

private:
    void keepUntilLetGo(QAbstractButton& button);

    std::function<void()> again_;
    // The button whose greying waits for its release.
    QPointer<QAbstractButton> kept_;
};

}  // namespace qel::host
