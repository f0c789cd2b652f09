#define QTEST_QPA_MOUSE_HANDLING  // clicks travel as the window system's do
#include "tests/host/gui/desktop_controls.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/customize/shortcut_key_page.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/menu_merge.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {
namespace {

constexpr std::uint16_t kF8 = 0x77;

std::string labelOf(QString text) { return text.remove(QLatin1Char('&')).toStdString(); }

std::string joined(const QStringList& titles) { return titles.join(QStringLiteral(", ")).toStdString(); }

// The active window's "&Option" popup as the main menu shows it: the item
// just before "&BasicWindows".
QMenu* mergedOption(CMainFrame& frame) {
    const QList<QAction*> bar = frame.menuBar()->actions();
    for (qsizetype i = 1; i < bar.size(); ++i)
        if (bar[i]->text() == QString::fromLatin1(kBasicWindowsMenuText)) return bar[i - 1]->menu();
    return nullptr;
}

// The item of the command, each popup on its way opened as a person opens
// it, so that the items take their states.
QAction* menuItem(QMenu* popup, std::uint32_t id) {
    if (!popup) return nullptr;
    emit popup->aboutToShow();
    for (QAction* action : popup->actions()) {
        if (QMenu* inner = action->menu()) {
            if (QAction* found = menuItem(inner, id)) return found;
        } else if (!action->isSeparator() && action->data().toUInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// Every item's state, each popup opened: what a command changes shows here
// or in its window's picture.
void collectStates(QMenu* popup, std::map<std::uint32_t, std::pair<bool, bool>>& states) {
    emit popup->aboutToShow();
    for (QAction* action : popup->actions()) {
        if (QMenu* inner = action->menu()) collectStates(inner, states);
        else if (!action->isSeparator()) states[action->data().toUInt()] = {action->isEnabled(), action->isChecked()};
    }
}

struct Look {
    std::map<std::uint32_t, std::pair<bool, bool>> states;
    QImage picture;
    QString title;
    bool operator==(const Look&) const = default;
};

Look lookAt(CMainFrame& frame, CVqbCoreWnd& window) {
    Look look;
    if (QMenu* option = mergedOption(frame)) collectStates(option, look.states);
    QWidget* view = window.View() ? window.View() : window.widget();
    if (view) look.picture = view->grab().toImage();
    look.title = window.windowTitle();
    return look;
}

// The main window active again (a closed dialog may leave none active),
// then the window.
void activate(CMainFrame& frame, QMdiSubWindow* window) {
    frame.activateWindow();
    (void)QTest::qWaitForWindowActive(&frame, 1000);
    frame.mdiArea()->setActiveSubWindow(window);
    QApplication::processEvents();
}

std::vector<QPointer<CVqbCoreWnd>> openWindows(CMainFrame& frame) {
    std::vector<QPointer<CVqbCoreWnd>> windows;
    for (QMdiSubWindow* window : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* core = qobject_cast<CVqbCoreWnd*>(window)) windows.emplace_back(core);
    return windows;
}

void pressKey(CMainFrame& frame, Qt::KeyboardModifiers modifiers = {}) {
    frame.activateWindow();
    (void)QTest::qWaitForWindowActive(&frame, 1000);
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == &frame ? focus : &frame;
    QTest::keyClick(target, Qt::Key_F8, modifiers);
    QApplication::processEvents();
}

void bind(std::uint16_t command, std::uint32_t category, std::uint32_t modifiers) {
    ShortcutKeys& keys = vqbApp().Shortcuts();
    keys.table().clear();
    keys.table()[customize::hotKeyCode(kF8, modifiers)] = CAccelData(command, category, kF8, modifiers, 0);
    keys.BuildAccelTable();
}

// The target's events the windows hear while the buttons are pressed: a
// command that changes nothing on the screen (Clear over a target whose
// samples carry no access marks) still has the target report what it did.
class HeardEvents final : public CVqbDocView {
public:
    HeardEvents() {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->AddView(this);
    }
    ~HeardEvents() override {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->RemoveView(this);
    }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    void OnUpdate(CVqbDocView*, long hint, void*) override {
        // The host's own: the run poll's tick and the main window's activation.
        if (hint != 1204 && hint != 1208) codes_.push_back(hint);
    }
    // The codes heard since the last call.
    std::string taken() {
        std::string text;
        for (const long code : std::exchange(codes_, {})) text += (text.empty() ? "" : ",") + std::to_string(code);
        return text;
    }

private:
    std::vector<long> codes_;
};

// Presses the button as a person does; "ok" and how it showed, or what
// went wrong.
std::string pressButton(CMainFrame& frame, CVqbCoreWnd& window, QAction* action, const AskedDialogs& asked,
                        HeardEvents& heard) {
    const std::uint32_t id = action->data().toUInt();
    auto* button = qobject_cast<QToolButton*>(window.ToolBar()->widgetForAction(action));
    if (!button) return "no button\t";
    // A button of the tool bar alone (the source window's View) has no item.
    QAction* item = menuItem(mergedOption(frame), id);
    if (item && button->isEnabled() != item->isEnabled())
        return "enabled " + std::to_string(button->isEnabled()) + " while its item's is " +
               std::to_string(item->isEnabled()) + "\t";
    if (!button->isEnabled()) return "greyed\t";
    const QPointer<CVqbCoreWnd> alive(&window);
    const Look before = lookAt(frame, window);
    asked();
    heard.taken();
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    const QStringList titles = asked();
    const std::string reported = heard.taken();
    if (!alive) return "ok\tthe window closed";
    activate(frame, &window);
    const Look after = lookAt(frame, window);
    item = menuItem(mergedOption(frame), id);
    if (item && (button->isEnabled() != item->isEnabled() ||
                 (item->isCheckable() && button->isChecked() != item->isChecked())))
        return "shows enabled " + std::to_string(button->isEnabled()) + " checked " +
               std::to_string(button->isChecked()) + " while its item shows " + std::to_string(item->isEnabled()) +
               " " + std::to_string(item->isChecked()) + "\t";
    const bool changed = !(after == before);
    // A button of a command whose item the target's menu lacks.
    if (!item) {
        if (!titles.isEmpty() || changed) return "ok\tno item";
        return reported.empty() ? "did nothing\tno item" : "ok\tno item, the target reported " + reported;
    }
    if (titles.isEmpty() && changed) return "ok\tchanged";
    // The item of the id asks the same, or leaves the window as it is too.
    item->trigger();
    QApplication::processEvents();
    const QStringList fromMenu = asked();
    activate(frame, &window);
    if (fromMenu != titles) return "asked " + joined(titles) + " where its item asks " + joined(fromMenu) + "\t";
    if (titles.isEmpty() && !(lookAt(frame, window) == after)) return "did nothing where its item changes the window\t";
    return "ok\t" + (titles.isEmpty() ? std::string("unchanged, as by its item") : "asked " + joined(titles));
}

}  // namespace

void pressEveryToolButton(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked) {
    HeardEvents heard;
    for (const QPointer<CVqbCoreWnd>& window : openWindows(frame)) {
        if (!window || !window->HasToolBar() || window->ToolBar()->isHidden()) continue;
        const std::string title = window->windowTitle().toStdString();
        for (QAction* action : window->ToolBar()->actions()) {
            if (!window) break;
            if (action->isSeparator()) continue;
            activate(frame, window);
            // Whole lines: the dialog watch writes to the report too.
            std::ostringstream line;
            line << "button\t" << title << "\t" << labelOf(action->text()) << "\t" << action->data().toUInt() << "\t"
                 << pressButton(frame, *window, action, asked, heard) << "\n";
            report << line.str();
        }
    }
}

void pressWindowKeys(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked) {
    constexpr std::uint32_t kMainMenu = 129;
    // Script Window and Call Stack Window, as a newcomer binds them.
    const std::pair<std::uint16_t, const char*> windows[] = {{41262, "Script Window"}, {41261, "Call Stack Window"}};
    for (const auto& [id, name] : windows) {
        bind(id, kMainMenu, 2);
        const auto before = frame.mdiArea()->subWindowList();
        pressKey(frame, Qt::ControlModifier);
        asked();
        QMdiSubWindow* made = nullptr;
        for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
            if (!before.contains(window)) made = window;
        std::ostringstream line;
        line << "key\tMain Menu\t" << name << "\t" << id << "\t" << (made ? made->windowTitle().toStdString() : "-")
             << "\t" << (made ? "ok" : "opened nothing") << "\t\n";
        report << line.str();
        // Left open: the session opens every window next.
    }
    vqbApp().Shortcuts().table().clear();
    vqbApp().Shortcuts().BuildAccelTable();
}

void pressBoundKeys(CMainFrame& frame, std::ostream& report, const AskedDialogs& asked) {
    std::vector<customize::ShortcutCategory> categories =
        customize::optionMenuCategories(vqbApp().GetVqbGuiDllInstance(), &frame.addIns());
    for (auto& category : customize::addInCategories(frame.addIns())) categories.push_back(std::move(category));
    // Each window's menu items, read with the window active.
    std::map<CVqbCoreWnd*, std::set<std::uint32_t>> items;
    for (const QPointer<CVqbCoreWnd>& window : openWindows(frame)) {
        activate(frame, window);
        std::map<std::uint32_t, std::pair<bool, bool>> states;
        if (QMenu* option = mergedOption(frame)) collectStates(option, states);
        for (const auto& [id, state] : states) items[window].insert(id);
    }
    for (const customize::ShortcutCategory& category : categories) {
        if (category.id == 129) continue;
        // The window of the category's name: "Local Window" is not "File
        // Local Window", "0 Bank - Register Window" is the register window.
        CVqbCoreWnd* window = nullptr;
        const QString name = QString::fromStdString(category.name);
        for (int pass = 0; pass < 2 && !window; ++pass)
            for (const auto& [candidate, ids] : items)
                if (pass == 0 ? candidate->windowTitle().startsWith(name) : candidate->windowTitle().endsWith(name))
                    window = candidate;
        std::ostringstream line;
        line << "key\t" << category.name << "\t";
        if (!window) {
            line << "-\t-\t-\tno window\t" << category.commands.size() << " commands\n";
            report << line.str();
            continue;
        }
        activate(frame, window);
        // A mode not chosen yet, else a command that asks something.
        const customize::ShortcutCommand* chosen = nullptr;
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (const auto& command : category.commands) {
                QAction* item = menuItem(mergedOption(frame), command.command);
                if (!item || !item->isEnabled()) continue;
                const bool fits = pass == 0 ? item->isCheckable() && !item->isChecked()
                                            : item->text().endsWith(QStringLiteral("..."));
                if (fits) {
                    chosen = &command;
                    break;
                }
            }
        }
        if (!chosen) {
            line << "-\t-\t" << window->windowTitle().toStdString() << "\tnothing to try\t\n";
            report << line.str();
            continue;
        }
        line << chosen->name << "\t" << chosen->command << "\t" << window->windowTitle().toStdString() << "\t";
        bind(chosen->command, category.id, 0);
        activate(frame, window);
        asked();
        pressKey(frame);
        const QStringList titles = asked();
        QAction* item = menuItem(mergedOption(frame), chosen->command);
        const bool ran = !titles.isEmpty() || (item && item->isCheckable() && item->isChecked());
        line << (ran ? "ok" : "did nothing") << "\t" << joined(titles) << "\n";
        report << line.str();
    }
    vqbApp().Shortcuts().table().clear();
    vqbApp().Shortcuts().BuildAccelTable();
}

}  // namespace qel::host::test
