// The desktop started on its own, as docs/desktop.md's steps tell a
// newcomer: a fresh settings folder holding only the page's `[INIT]` block,
// `qelvarsim --tcp 0` as a process of its own, the desktop started with no
// options, and a person who answers what comes up: on the Init sheet
// "Refer..." to dulosim.mcu, LAN with the simulator's address and port, and
// the ELF/DWARF 2.0 compiler and format; on the Emem sheet OK; the NMI
// notice OK. A second start of the real program with -LOAD then hands the
// example program over, and the desktop shows it loaded, with no error box.
// Every text the person acts on is one the page names, and the notice is
// quoted whole. Each window the
// person sees is saved to build/test-artifacts/standalone-*.png.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/datawin/cwatch/cwatch_core_view.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/system/temporary_files.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/case_folder.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace qel::host::test {
namespace {

// The page that walks a newcomer through the desktop.
constexpr const char* kPage = "docs/desktop.md";

std::string page() {
    std::ifstream in(std::string(QELVAR_SOURCE_DIR "/") + kPage);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page's indented block that starts with the line, without its indent.
std::string pageBlock(const std::string& text, const std::string& firstLine) {
    auto at = text.find("\n    " + firstLine + "\n");
    if (at == std::string::npos) return {};
    std::string block;
    for (++at; at < text.size() && text.compare(at, 4, "    ") == 0;) {
        const auto end = text.find('\n', at);
        block += text.substr(at + 4, end - at - 4) + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return block;
}

void save(QWidget& window, const QString& name) {
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    window.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/standalone-%1.png").arg(name));
}

template <class W>
W* control(QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("control-%1").arg(id));
}

// A click that may open a modal window runs from the event loop, so that
// the person goes on watching the screen while the window is up.
void clickLater(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] { QTest::mouseClick(widget, Qt::LeftButton); });
}

void typeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The page of the tab with this caption, chosen by a click on its tab.
bool clickTab(QWidget& sheet, const QString& caption) {
    auto* tabs = sheet.findChild<QTabWidget*>();
    if (!tabs) return false;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) != caption) continue;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        return tabs->currentIndex() == i;
    }
    return false;
}

// The item with this text, chosen from the keyboard as a person does in a
// closed list: Down or Up until it shows.
bool chooseItem(QComboBox* list, const QString& text) {
    if (!list) return false;
    const int wanted = list->findText(text);
    if (wanted < 0) return false;
    list->setFocus();
    for (int i = 0; i < list->count() && list->currentIndex() != wanted; ++i)
        QTest::keyClick(list, list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    return list->currentText() == text;
}

QString shownText(QString text) { return text.remove(QLatin1Char('&')); }

// The item of a menu of the menu bar, chosen by two clicks; false when the
// menu or the item is not there.
bool chooseFromMenu(QMainWindow& frame, const QString& title, const QString& item) {
    QMenuBar* bar = frame.menuBar();
    for (QAction* top : bar->actions()) {
        if (!top->menu() || shownText(top->text()) != title) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) return false;
        for (QAction* entry : menu->actions()) {
            if (shownText(entry->text()) != item) continue;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            return true;
        }
        menu->hide();
    }
    return false;
}

// The shown button of the window's own tool bar with the text.
QToolButton* toolButton(QWidget& window, const QString& text) {
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->isVisible() && shownText(button->text()) == text) return button;
    return nullptr;
}

}  // namespace

class StandaloneStart : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-standalone-"};
    std::optional<qel::test::SimProcess> sim_;
    std::string page_;
    // What the person saw and did, a line each, and what went wrong.
    QStringList seen_;
    QStringList faults_;
    QString portHex_;
    bool mcuChosen_ = false;
    bool initDone_ = false;
    int looksAfterOk_ = 0;
    QTimer person_;

    void fault(const QString& what) { faults_ << what; }

    // The page tells the newcomer this text, however its lines wrap.
    void expectInPage(const QString& text) {
        if (!QString::fromStdString(page_).simplified().contains(text.simplified()))
            fault(QString::fromLatin1(kPage) + " does not name \"" + text.simplified() + "\"");
    }

    // The page quotes this text whole.
    void expectQuotedInPage(const QString& text) { expectInPage('"' + text.simplified() + '"'); }

    // One look at the screen: the modal window on top, answered as the
    // page says.
    void look() {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !top->isVisible()) return;
        const QString title = top->windowTitle();
        if (auto* files = qobject_cast<QFileDialog*>(top)) return chooseMcuFile(*files);
        if (auto* box = qobject_cast<QMessageBox*>(top)) return answerBox(*box);
        if (title == QLatin1String("Init")) {
            if (!initDone_) return fillInitSheet(*top);
            // OK was pressed; a sheet still up after some looks kept its page.
            if (++looksAfterOk_ < 50) return;
        }
        if (title == QLatin1String("Emem")) return confirmEmemSheet(*top);
        if (title == QLatin1String("Add")) return addWatch(*top);
        if (top->property("qelvar-seen").toBool()) return;
        top->setProperty("qelvar-seen", true);
        fault("an unexpected window: " + title + " " + top->metaObject()->className());
        save(*top, "unexpected");
        QTimer::singleShot(0, top, [top] { QTest::keyClick(top, Qt::Key_Escape); });
    }

    void chooseMcuFile(QFileDialog& files) {
        if (files.property("qelvar-seen").toBool()) return;
        files.setProperty("qelvar-seen", true);
        seen_ << "file dialog: " + files.windowTitle() + " in " + files.directory().absolutePath();
        // The page says where it opens: beside the programs.
        if (std::filesystem::path(files.directory().absolutePath().toStdString()) !=
            std::filesystem::path(QELVAR_BIN_DIR))
            fault("the MCU file dialog opened in " + files.directory().absolutePath());
        save(files, "1-refer");
        QWidget* name = QApplication::focusWidget();
        if (!qobject_cast<QLineEdit*>(name)) name = files.findChild<QLineEdit*>();
        QTest::keyClicks(name, QStringLiteral("dulosim.mcu"));
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    }

    void answerBox(QMessageBox& box) {
        if (box.property("qelvar-seen").toBool()) return;
        box.setProperty("qelvar-seen", true);
        seen_ << "box: " + box.text();
        save(box, "3-notice");
        // The one notice the page announces; anything else is a fault.
        if (!box.text().contains(QLatin1String("because the input level of NMI* pin is 'L'")))
            fault("a box: " + box.text());
        expectQuotedInPage(box.text());
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
    }

    // The Init sheet in steps, each taken once what the step before did
    // shows: the MCU file from "Refer...", then LAN with its address and
    // port, then the Debugging Information page and OK.
    void fillInitSheet(QWidget& sheet) {
        auto* name = control<QLabel>(sheet, 2533);
        auto* lan = control<QAbstractButton>(sheet, 2536);
        auto* address = control<QLineEdit>(sheet, 2549);
        auto* port = control<QLineEdit>(sheet, 2550);
        if (!name || !lan || !address || !port) return fault("the Init sheet lacks the MCU, LAN or port controls");
        if (!mcuChosen_) {
            auto* refer = control<QPushButton>(sheet, 141);
            if (!refer) return fault("the Init sheet has no Refer... button");
            seen_ << "Init sheet";
            expectInPage(refer->text());
            clickLater(refer);
            mcuChosen_ = true;
            return;
        }
        if (name->text() != QLatin1String("dulosim.mcu")) return;  // the file dialog's choice still on its way
        if (!lan->isChecked()) {
            expectInPage(lan->text());
            // On the button's circle, where a person aims.
            QTest::mouseClick(lan, Qt::LeftButton, {}, QPoint(6, lan->height() / 2));
            return;
        }
        if (!address->isVisible() || !port->isVisible()) return;
        initDone_ = true;
        typeInto(address, QStringLiteral("127.0.0.1"));
        typeInto(port, portHex_);
        save(sheet, "0-init-mcu");
        if (!clickTab(sheet, QStringLiteral("Debugging Information"))) fault("no Debugging Information page");
        expectInPage(QStringLiteral("Debugging Information"));
        for (const auto& [id, text] : {std::pair{2680, QStringLiteral("Dulo C (IEEE-695, ELF/DWARF2.0)")},
                                       std::pair{2681, QStringLiteral("ELF/DWARF2.0")}}) {
            if (!chooseItem(control<QComboBox>(sheet, id), text)) fault("could not choose " + text);
            expectInPage(text);
        }
        save(sheet, "0-init-debugging-information");
        clickLater(sheet.findChild<QPushButton*>(QStringLiteral("ok")));
    }

    void confirmEmemSheet(QWidget& sheet) {
        if (sheet.property("qelvar-seen").toBool()) return;
        sheet.setProperty("qelvar-seen", true);
        seen_ << "Emem sheet";
        auto* mode = control<QComboBox>(sheet, 5012);
        if (!mode || mode->currentText() != QLatin1String("Single-chip Mode"))
            fault("the Status page does not show Single-chip Mode");
        for (const char* text : {"Emem", "Status", "Emulation Memory", "Processor Mode", "Single-chip Mode", "BYTE",
                                 "CNVss", "NMI"})
            expectInPage(QLatin1String(text));
        save(sheet, "2-emem");
        clickLater(sheet.findChild<QPushButton*>(QStringLiteral("ok")));
    }

    // The C watch's Add dialog: the walk's expression, then OK.
    void addWatch(QWidget& dialog) {
        if (dialog.property("qelvar-seen").toBool()) return;
        dialog.setProperty("qelvar-seen", true);
        seen_ << "Add dialog";
        for (QLabel* label : dialog.findChildren<QLabel*>()) expectInPage('"' + label->text() + '"');
        auto* expression = dialog.findChild<QLineEdit*>();
        if (!expression) return fault("the Add dialog has no field for the expression");
        typeInto(expression, QStringLiteral("counter"));
        save(dialog, "5-add");
        QTimer::singleShot(0, expression, [expression] { QTest::keyClick(expression, Qt::Key_Return); });
    }

private slots:
    void initTestCase() {
        useOwnUserFolders(root_.path());
        page_ = page();
        QVERIFY2(!page_.empty(), kPage);
    }

    void thePagesStepsEndWithTheExampleLoaded() {
        const auto work = root_.path() / "work";
        const auto program = work / "first_program.elf";
        if (!buildExampleProgram(program)) QSKIP("gcc -m32 is not usable here");

        // The settings file before the first start, as the page gives it.
        const std::string block = pageBlock(page_, "[INIT]");
        QVERIFY2(block.find("USE_EM9300=1") != std::string::npos, block.c_str());
        const auto settings = root_.path() / "config" / "qelvar";
        std::filesystem::create_directories(settings);
        std::ofstream(settings / "qelvar.ini") << block;

        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        QVERIFY2(sim_ && sim_->tcpPort(), (sim_ ? sim_->firstLine() : why).c_str());
        const std::string line = sim_->firstLine();
        portHex_ = QString::fromStdString(line.substr(line.find('(') + 1, line.find(')') - line.find('(') - 1));
        QCOMPARE(portHex_, QString::number(*sim_->tcpPort(), 16).toUpper());

        vqbApp().Reset();
        ui::installUiServices(std::make_shared<QtUiServices>());
        connect(&person_, &QTimer::timeout, this, &StandaloneStart::look);
        person_.start(100);
        // A start-up stuck on a window nobody answers says what was on the
        // screen before ctest ends it.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, this, [this] {
            if (QWidget* top = QApplication::activeModalWidget()) save(*top, "stuck");
            std::fprintf(stderr, "stuck; seen:\n%s\nfaults:\n%s\n", qPrintable(seen_.join('\n')),
                         qPrintable(faults_.join('\n')));
            std::fflush(stderr);
            std::_Exit(1);
        });
        stuck.start(std::chrono::seconds(90));

        DesktopStartup startup(vqbApp(), QELVAR_BIN_DIR "/qelvar", {});
        const int started = startup.InitInstance();
        stuck.stop();
        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join('\n') + "\n" + seen_.join('\n')));
        QVERIFY2(started == 1, (seen_.join('\n').toStdString() + "\n" + startup.steps().failureReason()).c_str());
        QCOMPARE(seen_.filter(QStringLiteral("Emem sheet")).size(), 1);
        QCOMPARE(seen_.filter(QStringLiteral("NMI* pin")).size(), 1);
        QVERIFY(startup.frame());
        QVERIFY(QTest::qWaitForWindowExposed(startup.frame()));

        // The second start, from the program's folder, as the page runs it.
        QProcess second;
        second.setWorkingDirectory(QString::fromStdString(work.string()));
        second.start(QStringLiteral(QELVAR_BIN_DIR "/qelvar"), {QStringLiteral("-LOAD=first_program.elf")});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains(QLatin1String("already running: the running instance carries out the request")),
                 qPrintable(said));
        const QString loaded = QStringLiteral("qelvar [%1]").arg(QString::fromStdString(program.string()));
        // An error box (a program the settings' format cannot read) is a
        // fault the person reports at once.
        QTRY_VERIFY_WITH_TIMEOUT(!faults_.isEmpty() || startup.frame()->windowTitle() == loaded, 30000);
        QTest::qWait(500);
        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join('\n') + "\n" + seen_.join('\n')));
        QCOMPARE(startup.frame()->windowTitle(), loaded);
        std::uint32_t pc = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pc), 1);
        QCOMPARE(pc, 0x18000u);
        save(*startup.frame(), "4-loaded");

        // The walk's C watch: BasicWindows > C Watch Window, then the Add
        // button on the window's own tool bar, `counter` and OK.
        CMainFrame& frame = *startup.frame();
        const auto before = frame.mdiArea()->subWindowList();
        QVERIFY2(chooseFromMenu(frame, QStringLiteral("BasicWindows"), QStringLiteral("C Watch Window")),
                 "no BasicWindows > C Watch Window");
        expectInPage(QStringLiteral("BasicWindows > C Watch Window"));
        QMdiSubWindow* cwatch = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cwatch = [&]() -> QMdiSubWindow* {
                                     for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
                                         if (!before.contains(window) && window->isVisible()) return window;
                                     return nullptr;
                                 }()) != nullptr,
                                 10000);
        auto* view = cwatch->findChild<CCwatchCoreView*>();
        QVERIFY2(view, qPrintable(cwatch->windowTitle()));
        QToolButton* add = toolButton(*cwatch, QStringLiteral("Add"));
        QVERIFY2(add, "the C watch window shows no Add button");
        expectInPage(QStringLiteral("the Add button on the window's own tool bar"));
        clickLater(add);
        const auto& rows = view->Model().rows().items;
        QTRY_VERIFY_WITH_TIMEOUT(!faults_.isEmpty() || !rows.empty(), 10000);
        QVERIFY2(faults_.isEmpty(), qPrintable(faults_.join('\n') + "\n" + seen_.join('\n')));
        QCOMPARE(seen_.filter(QStringLiteral("Add dialog")).size(), 1);
        QCOMPARE(int(rows.size()), 1);
        // What the row shows: the variable and its value, 0 before the first Go.
        QCOMPARE(qel::host::CwatchModel::displayedLabel(rows.front(), view->Model().hideTypes()) + rows.front().value,
                 std::string("(unsigned short) counter = 0"));
        save(*cwatch, "6-cwatch");
        person_.stop();
        QCOMPARE(startup.ExitInstance(), 0);
        ui::installUiServices(nullptr);
    }
};

int runStandaloneStartTests(int argc, char** argv) {
    StandaloneStart tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "standalone_start_test.moc"
