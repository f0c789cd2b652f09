#include "host/frame/mainframe/held_down_buttons.h"

#include <QAction>

namespace qel::host {

namespace {

QAbstractButton* heldDown(const QAction& action) {
    for (QObject* shown : action.associatedObjects())
        if (auto* button = qobject_cast<QAbstractButton*>(shown); button && button->isDown()) return button;
    return nullptr;
}

}  // namespace

void HeldDownButtons::setEnabled(QAction& action, bool enabled) {
    if (!enabled) {
        if (QAbstractButton* button = heldDown(action)) {
            keepUntilLetGo(*button);
            return;
        }
    }
    action.setEnabled(enabled);
}

void HeldDownButtons::keepUntilLetGo(QAbstractButton& button) {
    if (kept_ == &button) return;
    kept_ = &button;
    // Let go over the button, its click has run before this: the command
    // went ahead or was refused. Let go elsewhere, or slid off, nothing ran.
    connect(
        &button, &QAbstractButton::released, this,
        [this] {
            kept_ = nullptr;
            if (again_) again_();
        },
        Qt::SingleShotConnection);
}

}  // namespace qel::host
