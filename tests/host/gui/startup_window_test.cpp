// The desktop start-up under the offscreen platform: from the definition
// file to the shown main frame over stand-in libraries (the order and the
// freeing without a target), the selection dialog, and the owner an error
// box gets.
#include "host/frame/app/definition_dialog.h"
#include "host/frame/app/desktop_startup.h"
#include "host/frame/mainframe/menu_text_helpers.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/gui/gui_test_runner.h"
#include "tests/support/case_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <filesystem>
#include <fstream>

extern "C" __attribute__((visibility("default"))) void qel_stub_record(const char*) {}

namespace qel::host::test {

// Counts the paint events of the widgets it filters.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class StartupWindows : public QObject {
    Q_OBJECT

private:
    static void save(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        const QString path = QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name);
        QVERIFY(widget.grab().save(path));
    }

    static QWidget* shownWindowTitled(const QString& title) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == title) return widget;
        return nullptr;
    }

    ::qel::test::CaseFolder root_{"qelvar-gui-"};

private slots:
    void startUpReachesTheShownMainFrameAndShutDownFreesAll() {
        const auto config = root_.path() / "config";
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
        vqbApp().Reset();
        auto ui = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui);
        const auto bin = root_.path() / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "board.def")
            << "[GENERAL]\nProductName=qelgui\n[DLLNAME]\nVQBDLL=" QEL_HOST_STUB_CORE_FULL
               "\nVQBGUI=" QEL_HOST_STUB_GUI_FULL "\nPARLEX=" QEL_HOST_STUB_GUI_FULL "\n";

        QElapsedTimer timer;
        timer.start();
        DesktopStartup startup(vqbApp(), (bin / "qelvar").string(), {});
        QCOMPARE(startup.InitInstance(), 1);
        QVERIFY(startup.frame());
        QVERIFY(QTest::qWaitForWindowExposed(startup.frame()));
        qInfo("start-up to the shown main frame: %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(startup.frame()->windowTitle(), QStringLiteral("qelgui"));
        QVERIFY(ui->callsOf(ui::UiCall::Kind::MessageBox).empty());
        // The single definition file was taken and remembered, in the
        // per-user settings.
        QCOMPARE(settings::PrivateProfile(config / "qelvar" / "qelvar.ini").getInt("Setting", "NextHide", 0), 1);
        save(*startup.frame(), "main-frame-stand-ins.png");

        startup.ExitInstance();
        QCOMPARE(vqbApp().GetVqbDllInstance(), nullptr);
        QCOMPARE(vqbApp().GetVqbGuiDllInstance(), nullptr);
        QCOMPARE(vqbApp().GetParlexDllInstance(), nullptr);
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    void selectionDialogTakesANameFromTheProgramFolder() {
        const auto bin = root_.path() / "select";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "a.def") << "";
        std::ofstream(bin / "b.def") << "";
        const DefinitionFileSelection selection(bin, bin / "qelvar.ini");
        DefinitionDialog dialog(selection);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* combo = dialog.findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        save(dialog, "definition-dialog.png");

        combo->setEditText(QString());
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.chosen());

        combo->setEditText(QStringLiteral("b.def"));
        dialog.findChild<QCheckBox*>()->setChecked(true);
        dialog.accept();
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
        QCOMPARE(dialog.chosen().value(), (bin / "b.def").string());
        // Kept back until the start is known to go on: one that hands its
        // request to a running desktop writes nothing.
        QCOMPARE(settings::PrivateProfile(bin / "qelvar.ini").getInt("Setting", "NextHide", 0), 0);
        selection.rememberChoice();
        QCOMPARE(settings::PrivateProfile(bin / "qelvar.ini").getInt("Setting", "NextHide", 0), 1);
    }

    void errorBoxBelongsToTheModalDialogElseTheMainWindow() {
        QMainWindow frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(QtUiServices::boxOwner(), static_cast<QWidget*>(&frame));
        QDialog dialog(&frame);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QtUiServices::boxOwner(), static_cast<QWidget*>(&dialog));
    }

    // The information window is followed by a wait for the target in which
    // nothing pumps: its text is painted before openProgress and setText
    // return, not left to an event loop that runs only after the wait.
    void informationWindowIsPaintedBeforeTheCallerWaits() {
        QtUiServices services;
        auto window = services.openProgress("Qelvar", "Connecting to the target", false);
        QWidget* dialog = shownWindowTitled(QStringLiteral("Qelvar"));
        QVERIFY(dialog);
        QVERIFY(dialog->windowHandle() && dialog->windowHandle()->isExposed());
        PaintCounter counter;
        dialog->installEventFilter(&counter);
        window->setText("Reading the MCU file");
        QVERIFY(counter.paints > 0);
        QCOMPARE(dialog->findChild<QLabel*>()->text(), QStringLiteral("Reading the MCU file"));
        save(*dialog, "information-window.png");
    }

    // Readers go on updating after their last item: a dialog that hid
    // itself at 100 % would leave the next update waiting for a window
    // that is never exposed. It stays up until its owner destroys it.
    void progressStaysUpAtFullUntilDestroyed() {
        QtUiServices services;
        auto window = services.openProgress("Loading Information", "Loading information of the sections...", true);
        QWidget* dialog = shownWindowTitled(QStringLiteral("Loading Information"));
        QVERIFY(dialog);
        QPointer<QWidget> alive(dialog);
        // A new text draws the text, not the bar again.
        PaintCounter bar;
        dialog->findChild<QProgressBar*>()->installEventFilter(&bar);
        window->setText("            99 %");
        QCOMPARE(bar.paints, 0);
        QCOMPARE(dialog->findChild<QLabel*>()->text(), QStringLiteral("            99 %"));
        window->setText("            100 %");
        window->setPercent(100);
        QVERIFY(dialog->isVisible());
        window->setText("            50 %");
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->windowHandle() && dialog->windowHandle()->isExposed());
        QCOMPARE(dialog->findChild<QLabel*>()->text(), QStringLiteral("            50 %"));
        save(*dialog, "progress-at-full.png");
        window.reset();
        QVERIFY(alive.isNull());
    }

    void subMenuIsFoundByItsExactText() {
        QMenuBar bar;
        QMenu* file = bar.addMenu(QStringLiteral("&File"));
        QMenu* optional = bar.addMenu(QStringLiteral("O&ptionalWindows"));
        bar.addAction(QStringLiteral("Plain"));
        QCOMPARE(AfxFindSubMenu(&bar, "O&ptionalWindows"), optional);
        QCOMPARE(AfxFindSubMenu(&bar, "&File"), file);
        QCOMPARE(AfxFindSubMenu(&bar, "o&ptionalwindows"), nullptr);
        QCOMPARE(AfxFindSubMenu(&bar, "Plain"), nullptr);
        QCOMPARE(AfxFindSubMenu(nullptr, "&File"), nullptr);
    }

    void shortStringFitsTheWidthWithDots() {
        const QFontMetrics font(QApplication::font());
        const char* text = "C:/a/rather/long/path/to/some/source/file.c";
        const int full = font.horizontalAdvance(QString::fromUtf8(text));
        QCOMPARE(AfxMakeShortString(font, text, full, 0), text);
        QCOMPARE(AfxMakeShortString(font, "", 0, 0), static_cast<const char*>(""));
        const std::string cut = AfxMakeShortString(font, text, full / 2, 0);
        QVERIFY(cut.size() > 3 && cut.ends_with("..."));
        QVERIFY(font.horizontalAdvance(QString::fromStdString(cut)) <= full / 2);
        QVERIFY(std::string(text).starts_with(cut.substr(0, cut.size() - 3)));
        // The extra width counts against the text that would fit alone.
        QVERIFY(std::string(AfxMakeShortString(font, text, full, 1)).ends_with("..."));
        QCOMPARE(std::string(AfxMakeShortString(font, text, 0, 0)), std::string("C..."));
        // Any length: nothing is cut at a fixed buffer size.
        const std::string longText(5000, 'w');
        const int longWidth = font.horizontalAdvance(QString::fromStdString(longText));
        const std::string longCut = AfxMakeShortString(font, longText.c_str(), longWidth - 1, 0);
        QVERIFY(longCut.size() > 4000 && longCut.ends_with("..."));
    }
};

int runStartupWindowTests(int argc, char** argv) {
    StartupWindows tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "startup_window_test.moc"
