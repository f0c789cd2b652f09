#include "host/frame/mainframe/greyed_by_work.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace qel::host {

namespace {

// More than any chain of open menus.
constexpr int kMenuDepth = 16;

// The menus close as a chosen item closes them, before its command runs.
void closeMenus() {
    for (int i = 0; i < kMenuDepth; ++i) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menu->close();
    }
}

}  // namespace

GreyedByWork::GreyedByWork(IdOf idOf, Run run) : idOf_(std::move(idOf)), run_(std::move(run)) {
    QCoreApplication::instance()->installEventFilter(this);
}

GreyedByWork::~GreyedByWork() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void GreyedByWork::note(std::uint32_t id, bool enabled, bool workHolds) {
    if (workHolds) return;
    if (enabled) usableAtRest_.insert(id);
    else usableAtRest_.erase(id);
}

std::optional<std::uint32_t> GreyedByWork::greyedByWork(const QAction* action) const {
    if (!action || action->isEnabled() || action->isSeparator() || action->menu()) return std::nullopt;
    const auto id = idOf_(*action);
    if (!id || !usableAtRest_.contains(*id)) return std::nullopt;
    return id;
}

bool GreyedByWork::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto* button = qobject_cast<QToolButton*>(watched))
            return pressOn(*button, *static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        if (auto* button = qobject_cast<QToolButton*>(watched))
            return releaseOn(*button, *static_cast<QMouseEvent*>(event));
        if (auto* menu = qobject_cast<QMenu*>(watched)) return releaseOn(*menu, *static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::KeyPress:
        if (auto* menu = qobject_cast<QMenu*>(watched)) return keyOn(*menu, *static_cast<QKeyEvent*>(event));
        return false;
    default: return false;
    }
}

bool GreyedByWork::pressOn(QToolButton& button, const QMouseEvent& press) {
    if (press.button() != Qt::LeftButton || button.isEnabled() || !greyedByWork(button.defaultAction())) return false;
    // A window disabled as a whole (a STOP box or a progress box is up)
    // takes no command, whatever its buttons' own states.
    if (const QWidget* bar = button.parentWidget(); !bar || !bar->isEnabled()) return false;
    // Held from here as an enabled button is: the release over it gives the
    // command, whatever the work has made of the button's state by then.
    pressed_ = &button;
    return true;
}

bool GreyedByWork::releaseOn(QToolButton& button, const QMouseEvent& release) {
    if (!pressed_ || pressed_ != &button || release.button() != Qt::LeftButton) return false;
    pressed_ = nullptr;
    // Slid off before the release, nothing runs, as on an enabled button.
    if (!button.rect().contains(release.position().toPoint())) return true;
    QAction* action = button.defaultAction();
    if (const auto id = action ? idOf_(*action) : std::nullopt) chosen(*id);
    return true;
}

bool GreyedByWork::releaseOn(QMenu& menu, const QMouseEvent& release) {
    if (release.button() != Qt::LeftButton || !menu.isEnabled()) return false;
    const auto id = greyedByWork(menu.actionAt(release.position().toPoint()));
    if (!id) return false;
    closeMenus();
    chosen(*id);
    return true;
}

bool GreyedByWork::keyOn(QMenu& menu, const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (!menu.isEnabled() || key.text().size() != 1 || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier &&
                                   modifiers != Qt::ShiftModifier))
        return false;
    // The item the key names, as the menu finds it: the one shown item whose
    // mnemonic it is. Two or more only move the selection there.
    const char16_t wanted = key.text().at(0).toUpper().unicode();
    QAction* named = nullptr;
    int count = 0;
    for (QAction* item : menu.actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(item->text());
        if (mnemonic.isEmpty() || (mnemonic[0].toCombined() & 0xffff) != wanted) continue;
        named = item;
        ++count;
    }
    const auto id = count == 1 ? greyedByWork(named) : std::nullopt;
    if (!id) return false;
    closeMenus();
    chosen(*id);
    return true;
}

void GreyedByWork::chosen(std::uint32_t id) {
    if (run_) run_(id);
}

}  // namespace qel::host
