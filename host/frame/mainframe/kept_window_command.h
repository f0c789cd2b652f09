// A window's own command given while a client's brief call holds the
// target, kept to be carried out once the call has returned: what the
// command is (its window and its id), not the control it was given by. A
// context menu deletes its items as it closes, and a window's Option menu
// is shared by every window of its kind; the command is carried out on the
// window it was given in, and is dropped when that window has closed
// meanwhile. A window whose views take no command by its id (an add-in's)
// has it carried out by its item, while the item lasts.
#pragma once

#include "platform/portable_types.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace qel::host {

class QEL_EXPORT KeptWindowCommand {
public:
    // The command `id` of `item` given by `control` (a window's tool bar
    // button, its context menu, or its Option menu merged into the frame's
    // bar, which answers for the window in front); none when no window owns
    // it.
    static std::optional<KeptWindowCommand> of(const QWidget& control, std::uint32_t id, QAction* item = nullptr);

    // True while run() can carry the command out.
    bool runnable() const;
    // Carries the command out as its item does, on the window's view; false
    // when the window has gone or neither a view nor the item takes it.
    bool run() const;

private:
    KeptWindowCommand(QWidget& window, std::uint32_t id) : window_(&window), id_(id) {}

    QPointer<QWidget> window_;
    // The view whose context menu gave the command, when one did.
    QPointer<QWidget> view_;
    // The item it was given by, for a window whose views take no command.
    QPointer<QAction> item_;
    std::uint32_t id_;
};

}  // namespace qel::host
