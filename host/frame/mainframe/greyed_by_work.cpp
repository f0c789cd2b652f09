#include "host/frame/mainframe/greyed_by_work.h"

#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "host/frame/mainframe/kept_window_command.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/window/target_turn.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace qel::host {

namespace {

// The property a window's menu sets on an item it built under work.
constexpr const char* kUsableAtRest = "qelUsableAtRest";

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

// The tool bar's look, which every window's bar offers: no target's.
bool barLook(std::uint32_t id) {
    return id == CVqbCoreWnd::kCmdViewToolBar || id == CVqbCoreWnd::kCmdToolBarFlat ||
           id == CVqbCoreWnd::kCmdToolBarList || id == CVqbCoreWnd::kCmdToolBarLabel ||
           id == CVqbCoreWnd::kCmdToolBarCustomize;
}

}  // namespace

GreyedByWork::GreyedByWork(IdOf idOf, Run run, Refuse refuse, Wait wait)
    : idOf_(std::move(idOf)), run_(std::move(run)), refuse_(std::move(refuse)), wait_(std::move(wait)) {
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

bool GreyedByWork::windowCommand(const QAction* action) const {
    if (!action || action->isSeparator() || action->menu() || idOf_(*action)) return false;
    bool number = false;
    const std::uint32_t id = action->data().toUInt(&number);
    return number && id != 0 && !barLook(id);
}

bool GreyedByWork::windowCommandUnderWork(const QAction* action) const {
    if (!windowCommand(action) || !CommandsFollowWork::workHolds()) return false;
    if (action->isEnabled()) return true;
    const auto found = windowAtRest_.find(action);
    if (found != windowAtRest_.end()) return found->second;
    return action->property(kUsableAtRest).toBool();
}

void GreyedByWork::noteUsableAtRest(QAction& action, bool usable) { action.setProperty(kUsableAtRest, usable); }

void GreyedByWork::noteAtRest(QAction* action) {
    if (!windowCommand(action) || CommandsFollowWork::workHolds()) return;
    const auto [at, added] = windowAtRest_.insert_or_assign(action, action->isEnabled());
    if (added) connect(action, &QObject::destroyed, this, [this, action] { windowAtRest_.erase(action); });
}

void GreyedByWork::windowCommandChosen(QAction& action, const std::optional<KeptWindowCommand>& kept) {
    if (!CommandsFollowWork::workHolds()) {
        if (action.isEnabled()) action.trigger();
        return;
    }
    if (!action.isEnabled()) {
        if (refuse_) refuse_();
        return;
    }
    // Given while a client's brief call holds the target, so from under its
    // pump: carried out on its window once the call has returned, by what
    // it is (the item may have gone with its menu), whatever it does; a box
    // it opened here would hold the call until the person answered. A
    // window closed meanwhile takes it along.
    if (kept && kept->runnable() && briefWorkHolds() && wait_ && wait_([this, command = *kept] { runKept(command); }))
        return;
    const std::uint64_t keptBefore = win::keptFromTargetCount();
    action.trigger();
    if (win::keptFromTargetCount() != keptBefore && refuse_) refuse_();
}

void GreyedByWork::runKept(const KeptWindowCommand& command) {
    const std::uint64_t keptBefore = win::keptFromTargetCount();
    command.run();
    if (win::keptFromTargetCount() != keptBefore && refuse_) refuse_();
}

bool GreyedByWork::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
        if (qobject_cast<QMenu*>(watched) || qobject_cast<QToolBar*>(watched))
            noteAtRest(static_cast<QActionEvent*>(event)->action());
        return false;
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
    if (press.button() != Qt::LeftButton) return false;
    const bool frames = !button.isEnabled() && greyedByWork(button.defaultAction());
    if (!frames && !windowCommandUnderWork(button.defaultAction())) return false;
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
    if (!action) return true;
    if (const auto id = idOf_(*action)) chosen(*id);
    else windowCommandChosen(*action, KeptWindowCommand::of(button, action->data().toUInt(), action));
    return true;
}

bool GreyedByWork::releaseOn(QMenu& menu, const QMouseEvent& release) {
    if (release.button() != Qt::LeftButton || !menu.isEnabled()) return false;
    return choose(menu, menu.actionAt(release.position().toPoint()));
}

bool GreyedByWork::choose(QMenu& menu, QAction* item) {
    if (const auto id = greyedByWork(item)) {
        closeMenus();
        chosen(*id);
        return true;
    }
    if (!windowCommandUnderWork(item)) return false;
    // Known before the menus close: a context menu goes as it closes.
    const auto kept = KeptWindowCommand::of(menu, item->data().toUInt(), item);
    closeMenus();
    windowCommandChosen(*item, kept);
    return true;
}

bool GreyedByWork::keyOn(QMenu& menu, const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (!menu.isEnabled()) return false;
    // Enter gives the item the person moved to.
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return choose(menu, menu.activeAction());
    if (key.text().size() != 1 || (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier &&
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
    return count == 1 && choose(menu, named);
}

void GreyedByWork::chosen(std::uint32_t id) {
    if (run_) run_(id);
}

}  // namespace qel::host
