// The desktop session a newcomer has: every window opened from its own menu
// item, a click (press and release) in each, quit with all of them open;
// or started again to see them come back.
#define QTEST_QPA_MOUSE_HANDLING  // clicks travel as the window system's do: grabs count
#include "tests/host/gui/desktop_session.h"
#include "tests/host/gui/desktop_controls.h"
#include "tests/host/gui/opened_window_reads.h"
#include "tests/host/gui/stay_past_timers.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dump/dump_layout.h"
#include "host/datawin/dump/dump_view.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_view.h"
#include "support/module_builder.h"
#include "support/service_program.h"
#include "platform/ui/recording_ui_services.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

namespace qel::host::test {
namespace {

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

// The popup of the menu bar or of a menu with that text, '&' ignored.
QMenu* popupOf(const QList<QAction*>& actions, const QString& text) {
    for (QAction* action : actions)
        if (action->menu() && plain(action->text()) == text) return action->menu();
    return nullptr;
}

// Opens the popup as a person would (its items take their states), then
// gives its items that are no popups themselves.
QList<QAction*> itemsOf(QMenu* popup) {
    QList<QAction*> items;
    if (!popup) return items;
    emit popup->aboutToShow();
    for (QAction* action : popup->actions())
        if (!action->isSeparator() && !action->menu()) items << action;
    return items;
}

QString hexAddress(std::uint32_t address) { return QString::number(address, 16).toUpper(); }

class Session {
public:
    Session(SessionPlay play, const SessionFiles& files) : play_(play), files_(files), report_(files.report) {}

    int run() {
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        watchDialogs();
        int status = 0;
        const auto started = std::chrono::steady_clock::now();
        QElapsedTimer clock;
        clock.start();
        {
            DesktopStartup startup(vqbApp(), QELVAR_BIN_DIR "/qelvar",
                                   {"-INITDIR=\"" + files_.settings.string() + "\"",
                                    "-LOAD=\"" + files_.program.string() + "\""});
            if (startup.InitInstance() != 1 || !startup.frame()) {
                report_ << "unopened\tstart-up\t" << startup.steps().failureReason() << "\n";
                status = 3;
            } else {
                CMainFrame& frame = *startup.frame();
                frame.resize(1280, 900);
                if (!QTest::qWaitForWindowExposed(&frame)) report_ << "unopened\tmain window\tnot exposed\n";
                report_ << "took\tstart-up\t" << clock.restart() << "\n";
                if (play_ == SessionPlay::OpenAll) openEveryWindow(frame);
                if (play_ == SessionPlay::PressControls) pressControls(frame);
                if (play_ == SessionPlay::OpenFew) openFewAndRaiseTheFirst(frame);
                if (play_ == SessionPlay::Restore || play_ == SessionPlay::RestoreAndUse) stayUp(frame);
                if (play_ == SessionPlay::RestoreAndUse) {
                    // Opened first, so that the use reaches the new windows too.
                    OpenedWindowReads opened(files_.settings / "qelvar.ini");
                    if (opened.anyToOpen()) openEveryWindow(frame, &opened);
                    useTheRestoredDesktop(frame);
                    stayPastTheTimers(files_.settings / "qelvar.ini", started);
                }
                if (play_ == SessionPlay::LoadModuleDialog) chooseFileItem(frame, QStringLiteral("Load Module..."));
                QApplication::processEvents();
                recordWindows(frame);
                frame.grab().save(QString::fromStdString(files_.screenshot.string()));
                clock.restart();
                quit(frame);
            }
            const int code = startup.ExitInstance();
            if (status == 0) status = code;
            if (status == 0) report_ << "took\texit\t" << clock.elapsed() << "\n";
        }
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) report_ << "message\t" << oneLine(call.text) << "\n";
        ui::installUiServices(nullptr);
        return status;
    }

private:
    static std::string oneLine(std::string text) {
        for (char& c : text)
            if (c == '\n' || c == '\t') c = ' ';
        return text;
    }

    // Dialogs that open while a window opens: the address dialogs of the
    // dump and memory windows get their address, any other is closed (at a
    // restart, OK); each is reported.
    void watchDialogs() {
        watch_.setInterval(20);
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            report_ << "asked\t" << oneLine(modal->windowTitle().toStdString()) << "\n";
            askedTitles_ << modal->windowTitle();
            if (modal->windowTitle() == QStringLiteral("Customize")) {
                showEveryPageAndCancel(*modal);
                return;
            }
            if (auto* address = qobject_cast<CDispAddressDlg*>(modal); address && pendingAddress_) {
                address->AddressBox()->setEditText(hexAddress(*pendingAddress_));
                address->LengthBox()->setCurrentIndex(0);
                address->accept();
                return;
            }
            if (play_ == SessionPlay::LoadModuleDialog || escapeAsked_) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            // A start-up sheet that a saved setting brings up is answered
            // as a person does who keeps what it shows.
            if (play_ == SessionPlay::Restore || play_ == SessionPlay::RestoreAndUse) {
                for (auto* button : modal->findChildren<QPushButton*>())
                    if (plain(button->text()) == QStringLiteral("OK") && button->isEnabled()) {
                        button->click();
                        return;
                    }
            }
            modal->close();
        });
        watch_.start();
    }

    // Each tab clicked as a person does, so that each page reads what it
    // shows (a page whose check fails keeps the front, as it would for the
    // person); then Cancel, which writes nothing back.
    static void showEveryPageAndCancel(QWidget& sheet) {
        if (auto* tabs = sheet.findChild<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                QApplication::processEvents();
            }
        }
        for (auto* button : sheet.findChildren<QPushButton*>())
            if (plain(button->text()) == QStringLiteral("Cancel")) {
                button->click();
                return;
            }
        sheet.close();
    }

    // Of them only those `only` names, when given.
    void openEveryWindow(CMainFrame& frame, OpenedWindowReads* only = nullptr) {
        const QList<QAction*> bar = frame.menuBar()->actions();
        QList<QAction*> items = itemsOf(popupOf(bar, QStringLiteral("BasicWindows")));
        frame.BuildAddInMenu();
        items << itemsOf(popupOf(popupOf(bar, QStringLiteral("OptionalWindows"))->actions(), QStringLiteral("Add-In Windows")));
        // The software break window's own item, once the Debug menu has it.
        if (QMenu* breaks = popupOf(popupOf(bar, QStringLiteral("Debug"))->actions(), QStringLiteral("Break Point"))) {
            for (QAction* item : itemsOf(breaks))
                if (plain(item->text()) == QStringLiteral("S/W Break Point...")) items << item;
        }
        for (QAction* item : items) {
            const std::string text = plain(item->text()).toStdString();
            if (!only) {
                open(frame, item);
            } else if (only->toOpen(text)) {
                only->before();
                if (!open(frame, item)) reopen(frame, item);
                only->after(text);
            }
        }
    }

    void openFewAndRaiseTheFirst(CMainFrame& frame) {
        const QList<QAction*> items = itemsOf(popupOf(frame.menuBar()->actions(), QStringLiteral("BasicWindows")));
        QString first;
        for (const char* name : kFewWindows) {
            for (QAction* item : items) {
                if (plain(item->text()) != QLatin1String(name)) continue;
                open(frame, item);
                if (first.isEmpty() && frame.mdiArea()->activeSubWindow())
                    first = frame.mdiArea()->activeSubWindow()->windowTitle();
            }
        }
        // The Window menu lists the open windows as "<n> <title>".
        for (QAction* item : itemsOf(popupOf(frame.menuBar()->actions(), QStringLiteral("Window"))))
            if (!first.isEmpty() && plain(item->text()).endsWith(QLatin1Char(' ') + first)) item->trigger();
        QApplication::processEvents();
    }

    // The window an item brought to the front closed and opened anew, so
    // that it reads its own section as it opens. Its close saves its state
    // over that section: the settings are put back as they were first.
    void reopen(CMainFrame& frame, QAction* item) {
        QMdiSubWindow* open = frame.mdiArea()->activeSubWindow();
        if (!open) return;
        const std::filesystem::path settings = files_.settings / "qelvar.ini";
        std::string kept;
        {
            std::ifstream in(settings, std::ios::binary);
            kept.assign(std::istreambuf_iterator<char>(in), {});
        }
        open->close();
        QApplication::processEvents();
        const std::filesystem::path put = settings.string() + ".kept";
        std::ofstream(put, std::ios::binary) << kept;
        std::error_code ignored;
        std::filesystem::rename(put, settings, ignored);
        this->open(frame, item);
    }

    // True when the item made a new window; false when it opened nothing
    // or brought one open already to the front.
    bool open(CMainFrame& frame, QAction* item) {
        const std::string text = plain(item->text()).toStdString();
        // An item the window's own rule greys (a trace window over a target
        // without trace) opens nothing; it is reported apart.
        if (!item->isEnabled()) {
            report_ << "disabled\t" << text << "\n";
            return true;
        }
        const auto before = frame.mdiArea()->subWindowList();
        pendingAddress_.reset();
        if (text == "Dump Window") pendingAddress_ = kDumpAddress;
        if (text == "Memory Window") pendingAddress_ = kMemoryAddress;
        item->trigger();
        QApplication::processEvents();
        // A kind open already (the program window) comes to the front.
        QMdiSubWindow* made = frame.mdiArea()->activeSubWindow();
        bool anew = false;
        for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
            if (!before.contains(window)) {
                made = window;
                anew = true;
            }
        if (!made) {
            report_ << "unopened\t" << text << "\tno window\n";
            return true;
        }
        click(*made);
        return anew;
    }

    void pressControls(CMainFrame& frame) {
        // A modal dialog a press opens is closed by the watch before the
        // press returns.
        const AskedDialogs asked = [this] { return std::exchange(askedTitles_, {}); };
        pressWindowKeys(frame, report_, asked);
        openEveryWindow(frame);
        pressEveryToolButton(frame, report_, asked);
        pressBoundKeys(frame, report_, asked);
    }

    // A press and a release in the middle of the window's main area; then
    // nothing may hold the mouse or the keyboard.
    void click(QMdiSubWindow& window) {
        QWidget* area = window.widget();
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(&window); frame && frame->View()) area = frame->View();
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area)) area = scroll->viewport();
        if (!area) return;
        const QPoint middle = area->rect().center();
        QTest::mousePress(area, Qt::LeftButton, {}, middle);
        QTest::mouseRelease(area, Qt::LeftButton, {}, middle);
        QApplication::processEvents();
        if (QWidget::mouseGrabber() || QWidget::keyboardGrabber()) {
            report_ << "grabbed\t" << window.windowTitle().toStdString() << "\n";
            // Let go, so that the next window's click is its own.
            if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
            if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
        }
    }

    // A moment with the event loop running, so that the restored windows'
    // timers and the target's first events reach them.
    // The macro program from the script window, as a person types it, until
    // the window takes commands again; the Find dialog of each source window.
    void useTheRestoredDesktop(CMainFrame& frame) {
        if (frame.router().run(kCmdScriptWindow)) {
            if (CScrWnd* window = CScrWnd::Current()) {
                const std::string macros = (files_.settings / "macros").string();
                for (const std::string& line : {"macropath " + macros, std::string("macro ") + kSweepMacro, std::string(kSweepMacro)}) {
                    QTest::keyClicks(window->CommandEdit(), QString::fromStdString(line));
                    QTest::keyClick(window->CommandEdit(), Qt::Key_Return);
                    QElapsedTimer waited;
                    waited.start();
                    while (window->StopDialog() && window->StopDialog()->isVisible() && waited.elapsed() < 10000)
                        QTest::qWait(20);
                }
            }
        }
        for (CSrcView* view : frame.findChildren<CSrcView*>()) {
            view->OnEditFind();
            QApplication::processEvents();
        }
        for (CFindDlg* find : frame.findChildren<CFindDlg*>()) find->close();
        QApplication::processEvents();
        // The line assembler of each, which reads its options as it opens;
        // Escape, so that nothing is assembled.
        // A window closed so far (a restored one that gave up on a value)
        // goes first, as the event loop would delete it before the person
        // could act: this runs outside any event loop, where the dialog's
        // own loop would delete it, and with it the dialog on the stack.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        escapeAsked_ = true;
        // A window closed before goes while a dialog's loop runs.
        QList<QPointer<CSrcView>> views;
        for (CSrcView* view : frame.findChildren<CSrcView*>()) views << view;
        for (const QPointer<CSrcView>& view : views)
            if (view && view->OnUpdateCommand(qel::srcwin::cmd::kLineAssemble).enabled)
                view->OnCommand(qel::srcwin::cmd::kLineAssemble);
        escapeAsked_ = false;
        // Each dump window asked for the address it shows, which highlights
        // that address's unit.
        for (CDumpView* dump : frame.findChildren<CDumpView*>()) {
            pendingAddress_ = dump->Model().top();
            dump->OnCommand(qel::host::dump_command::kAddress);
            QApplication::processEvents();
        }
        pendingAddress_.reset();
        chooseMenuItem(frame, QStringLiteral("Environment"), QStringLiteral("Customize..."));
        // Every window painted in the state the use left it in, shown or
        // minimised, in front or behind.
        for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
            if (window->widget()) window->widget()->grab();
    }

    void stayUp(CMainFrame& frame) {
        QTest::qWait(300);
        if (!frame.isVisible()) report_ << "unopened\tmain window\tclosed by itself\n";
    }

    void recordWindows(CMainFrame& frame) {
        const auto idOf = [](QMdiSubWindow* window) {
            auto* core = qobject_cast<CVqbCoreWnd*>(window);
            return core ? core->GetWinID() : 0;
        };
        report_ << "stack";
        for (QMdiSubWindow* window : frame.mdiArea()->subWindowList(QMdiArea::StackingOrder))
            report_ << "\t" << idOf(window);
        report_ << "\n";
        if (QMdiSubWindow* active = frame.mdiArea()->activeSubWindow()) report_ << "active\t" << idOf(active) << "\n";
        for (QMdiSubWindow* window : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
            auto* core = qobject_cast<CVqbCoreWnd*>(window);
            QString address = QStringLiteral("-");
            if (auto* dump = core ? qobject_cast<CDumpView*>(core->View()) : nullptr)
                address = hexAddress(dump->Model().top());
            if (auto* memory = core ? qobject_cast<CMemwinCoreView*>(core->View()) : nullptr)
                address = hexAddress(memory->Model().top());
            const QRect place = window->geometry();
            report_ << "window\t" << (core ? core->GetWinID() : 0) << "\t" << place.x() << "\t" << place.y() << "\t"
                    << place.width() << "\t" << place.height() << "\t" << address.toStdString() << "\t"
                    << window->windowTitle().toStdString() << "\n";
        }
    }

    void chooseFileItem(CMainFrame& frame, const QString& text) { chooseMenuItem(frame, QStringLiteral("File"), text); }

    // The item of that text in the menu bar's menu `menu` (both without their '&').
    void chooseMenuItem(CMainFrame& frame, const QString& menu, const QString& text) {
        for (QAction* item : itemsOf(popupOf(frame.menuBar()->actions(), menu)))
            if (plain(item->text()) == text) {
                item->trigger();
                return;
            }
        report_ << "unopened\t" << text.toStdString() << "\tno such item\n";
    }

    // File > Exit, as a person quits.
    void quit(CMainFrame& frame) {
        for (QAction* item : itemsOf(popupOf(frame.menuBar()->actions(), QStringLiteral("File"))))
            if (plain(item->text()) == QStringLiteral("Exit")) item->trigger();
        QApplication::processEvents();
        if (frame.isVisible()) report_ << "unopened\tExit\tthe main window stayed\n";
    }

    SessionPlay play_;
    SessionFiles files_;
    std::ofstream report_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    QTimer watch_;
    std::optional<std::uint32_t> pendingAddress_;
    // A dialog the use opened itself is left by Escape.
    bool escapeAsked_ = false;
    QStringList askedTitles_;
};

}  // namespace

int runDesktopSession(SessionPlay play, const SessionFiles& files) { return Session(play, files).run(); }

bool writeEndingMacro(const std::filesystem::path& settingsFolder) {
    namespace m = qel::test::macro;
    m::ServiceProgram program({}, true);
    program.finish();
    m::ModuleBuilder builder;
    builder.loadAddress(program.code.origin()).image(program.code.bytes());
    const m::Bytes module = builder.build();
    std::error_code error;
    std::filesystem::create_directories(settingsFolder / "macros", error);
    std::ofstream file(settingsFolder / "macros" / (std::string(kSweepMacro) + ".p"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
    return static_cast<bool>(file);
}

}  // namespace qel::host::test
