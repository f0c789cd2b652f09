// A command that target work greys only while it holds the target still
// answers the person who gives it: a click on its tool bar button, a click
// on its menu item or that item's key. A client reading over a slow link
// greys the commands and gives them back a few times a second, so a click,
// or a menu opened during a read, meets the command greyed as often as not;
// Qt drops a press on a greyed button and a greyed item's key, and the
// command would do nothing and say nothing. Here it goes to the frame as
// the person's command: carried out when the work is over by then, refused
// with the running-target answer while it still runs. A command that was
// greyed with no work holding the target too (the target runs freely, the
// command has nothing to work on) stays as silent as any greyed control.
//
// A window's own commands (the buttons of a data window's tool bar, the
// items of its menus and context menus, its Option menu merged into the
// frame's, the windows an add-in or a custom window list offers) are no
// frame commands and are not asked again with them: a window greys what it
// greys while the target runs by its own rules, and leaves the rest drawn
// usable. Given while work holds the target, one drawn usable is carried
// out, and what it then wanted of the target and was kept from (a command
// refused, a read put off) gets the running-target answer; one greyed by
// the work alone (usable when the window last set it with no work holding
// the target) gets that answer at once. A button pressed under work and
// released after it gives its command as usual. One given while a
// client's brief call holds the target waits with the frame's commands and
// is given on its window once the call has returned: what it does, a box
// above all, never runs from under the call's pump.
#pragma once

#include "host/frame/mainframe/kept_window_command.h"
#include "platform/portable_types.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QToolButton;

namespace qel::host {

class QEL_EXPORT GreyedByWork : public QObject {
public:
    using IdOf = std::function<std::optional<std::uint32_t>(const QAction&)>;
    using Run = std::function<void(std::uint32_t)>;
    using Refuse = std::function<void()>;
    // Keeps a command for after the client's brief call holding the
    // target; false when none holds it.
    using Wait = std::function<bool(std::function<void()>)>;

    // `idOf` names the frame's command an action stands for (none for an
    // action of another's); `run` gives it as the person's command;
    // `refuse` gives a window's command the running-target answer; `wait`
    // keeps a window's command for after a client's brief call. Watches
    // the application's input for its lifetime.
    GreyedByWork(IdOf idOf, Run run, Refuse refuse, Wait wait = {});
    ~GreyedByWork() override;
    GreyedByWork(const GreyedByWork&) = delete;
    GreyedByWork& operator=(const GreyedByWork&) = delete;

    // What a window's menu built while work holds the target tells of
    // `action`: whether it would be usable with no work holding the target.
    // Such a menu had no pass at rest to learn it from.
    static void noteUsableAtRest(QAction& action, bool usable);

    // The state an update pass gave command `id`, with `workHolds` when
    // work held the target then: only the states of passes with no work
    // holding it tell what the command is without the work.
    void note(std::uint32_t id, bool enabled, bool workHolds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The command of `action` when the action is greyed and nothing but
    // work holding the target greyed it.
    std::optional<std::uint32_t> greyedByWork(const QAction* action) const;
    // True for a window's command (it carries its command id) given while
    // work holds the target, drawn usable or greyed by that work alone.
    bool windowCommandUnderWork(const QAction* action) const;
    // An action a window's command stands for: it carries the command's id.
    bool windowCommand(const QAction* action) const;
    // Records what a window's command is drawn as while no work holds the
    // target.
    void noteAtRest(QAction* action);
    // A window's command the person gave: carried out when usable, and
    // answered when the work kept it from the target or greyed it; `kept`
    // is what it is, to be given again after a client's brief call.
    void windowCommandChosen(QAction& action, const std::optional<KeptWindowCommand>& kept);
    void runKept(const KeptWindowCommand& command);
    bool pressOn(QToolButton& button, const QMouseEvent& press);
    bool releaseOn(QToolButton& button, const QMouseEvent& release);
    bool releaseOn(QMenu& menu, const QMouseEvent& release);
    bool keyOn(QMenu& menu, const QKeyEvent& key);
    // The menu item the person chose, when it is one this answers: true
    // when it was answered here.
    bool choose(QMenu& menu, QAction* item);
    void chosen(std::uint32_t id);

    IdOf idOf_;
    Run run_;
    Refuse refuse_;
    Wait wait_;
    // The commands usable at the last pass that no work held.
    std::set<std::uint32_t> usableAtRest_;
    // Whether each window command was usable when last set with no work
    // holding the target.
    std::map<const QAction*, bool> windowAtRest_;
    // The greyed button the person holds down.
    QPointer<QToolButton> pressed_;
};

}  // namespace qel::host
