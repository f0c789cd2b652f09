// The person's File > Upload whose write fails, over the real start-up, the
// real boxes and qelvarsim: the range and the name typed, Save clicked, the
// box that says why shown, OK on it, and the dialog back with what was typed.
// While it is back nothing runs: the tool bar shows Go, Step, Over, Return
// and Reset usable and Stop greyed, as before the upload.
//
// A full disk is the process's file-size limit (the write fails with EFBIG,
// as a full disk's with ENOSPC); the other files cannot be had by anyone,
// root included: a name under a file, and the full device through a link.
#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/frame/savefiles/upload_dlg.h"
#include "host/frame/controls/vq_combo_box.h"
#include "tests/host/gui/loop_watchdog.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/file_write_limits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

// Named apart: the classes of the program are built as one unit.
namespace upload_failure {

using namespace std::chrono_literals;

// What needs the target stopped.
constexpr std::uint32_t kRunCommands[] = {kCmdGo, kCmdStep, kCmdOver, kCmdReturn, kCmdReset};
// Far beyond what a row takes; a step whose sign never comes is what it catches.
constexpr auto kBound = 60s;
// The bar follows the end of the work within a pass or two of the loop;
// this leaves room for a loaded machine.
constexpr auto kBarFollowsWithin = 10s;

enum class Target { FullDisk, UnderAFile, FullDevice };

class UploadFailure : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-upload-failure-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(SimulatorDesktop::Boxes::Shown); }
    void cleanup() { desktop_.end(); }

    void aFailedWriteIsToldAndTheDialogComesBackWithNothingRunning_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("told");
        // The write's failure, as the command language tells it.
        QTest::newRow("S-records to a full disk")
            << int(Target::FullDisk) << false << QStringLiteral("ERROR 210: Failed to read/write data to the file %1 (CODE: 27).");
        QTest::newRow("HEX to a full disk")
            << int(Target::FullDisk) << true << QStringLiteral("ERROR 210: Failed to read/write data to the file %1 (CODE: 27).");
        QTest::newRow("S-records into a folder that is a file")
            << int(Target::UnderAFile) << false << QStringLiteral("ERROR 1551: Can't open the target file\n%1");
        QTest::newRow("HEX to the full device") << int(Target::FullDevice) << true
                                                << QStringLiteral("ERROR 1551: Can't open the target file\n%1");
    }
    void aFailedWriteIsToldAndTheDialogComesBackWithNothingRunning() {
        QFETCH(int, target);
        QFETCH(bool, hex);
        QFETCH(QString, told);
        const Target where = Target(target);
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        std::vector<QToolButton*> run;
        for (const std::uint32_t id : kRunCommands) {
            run.push_back(toolButton(frame, id));
            QVERIFY2(run.back(), "the tool bar lacks one of Go, Step, Over, Return, Reset");
        }
        QToolButton* stop = toolButton(frame, kCmdStop);
        QVERIFY2(stop, "the tool bar lacks Stop");
        const auto runUsable = [&run] {
            for (QToolButton* button : run)
                if (!button->isEnabled()) return false;
            return true;
        };
        QTRY_VERIFY(runUsable());
        QVERIFY(!stop->isEnabled());
        const QImage goUsable = run.front()->grab().toImage();

        const std::filesystem::path folder = desktop_.root() / "uploads";
        std::filesystem::create_directories(folder);
        std::filesystem::path path;
        switch (where) {
            case Target::FullDisk: path = folder / (hex ? "full.hex" : "full.mot"); break;
            case Target::UnderAFile:
                std::ofstream(folder / "plain") << "a file, not a folder\n";
                path = folder / "plain" / "upload.mot";
                break;
            case Target::FullDevice:
                std::filesystem::remove(folder / "device.hex");
                std::filesystem::create_symlink("/dev/full", folder / "device.hex");
                path = folder / "device.hex";
                break;
        }
        if (told.contains(QLatin1String("%1"))) told = told.arg(QString::fromStdString(path.string()));
        const QString typedStart = QStringLiteral("0");
        const QString typedEnd = QStringLiteral("FFFFF");

        enum class Step { Menu, Dialog, Box, Back, Done };
        Step step = Step::Menu;
        QPointer<CUploadDlg> dialog;
        std::optional<qel::test::FileSizeLimit> fullDisk;
        QString boxText;
        QString boxTitle;
        bool dialogHiddenUnderTheBox = false;
        QString startBack, endBack, nameBack;
        bool stopGreyedBack = false;
        bool runUsableBack = false;
        bool replaceAnswered = false;
        QElapsedTimer backSince;
        QString runStateBack;
        QImage goBack;
        BoundedLoop loop(kBound, "the Upload dialog from the File menu", kNeverEnded);
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            switch (step) {
                case Step::Menu: {
                    QAction* item = menuBarItem(*frame.menuBar(), QStringLiteral("&File"), QStringLiteral("&Upload"));
                    if (!item) {
                        QApplication::exit(kNeverEnded);
                        return;
                    }
                    step = Step::Dialog;
                    // The dialog's loop runs inside the command.
                    QTimer::singleShot(0, item, [item] { item->trigger(); });
                    return;
                }
                case Step::Dialog: {
                    dialog = qobject_cast<CUploadDlg*>(QApplication::activeModalWidget());
                    if (!dialog || !dialog->isVisible()) return;
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    auto* buttons = dialog->findChild<QDialogButtonBox*>();
                    QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
                    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                    if (!name || !save || !types) {
                        QApplication::exit(kNeverEnded);
                        return;
                    }
                    // The HEX type, one down the type list, as the person
                    // picks it with the arrow key.
                    if (hex && dialog->defaultSuffix() != QLatin1String("hex")) {
                        QTest::keyClick(types, Qt::Key_Down);
                        return;
                    }
                    dialog->StartBox()->setEditText(typedStart);
                    dialog->EndBox()->setEditText(typedEnd);
                    name->setText(QString::fromStdString(path.string()));
                    // Usable once the dialog has looked at the typed name.
                    if (!save->isEnabled()) return;
                    step = Step::Box;
                    loop.waitingFor("the box that tells the failed write");
                    if (where == Target::FullDisk) fullDisk.emplace(1024);
                    // From an event of its own, as any click that may run
                    // work inside it.
                    QTimer::singleShot(0, save, [save] { QTest::mouseClick(save, Qt::LeftButton); });
                    return;
                }
                case Step::Box: {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible()) return;
                    // The name of an existing file (the link): the person
                    // agrees to replace it.
                    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                        if (!replaceAnswered) QTimer::singleShot(0, yes, [yes] { QTest::mouseClick(yes, Qt::LeftButton); });
                        replaceAnswered = true;
                        return;
                    }
                    fullDisk.reset();
                    boxText = box->text();
                    boxTitle = box->windowTitle();
                    dialogHiddenUnderTheBox = dialog && !dialog->isVisible();
                    QAbstractButton* ok = box->button(QMessageBox::Ok);
                    if (!ok) ok = box->buttons().value(0);
                    step = Step::Back;
                    loop.waitingFor("the Upload dialog back after OK on the box, Go usable and Stop greyed");
                    if (ok) QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
                    return;
                }
                case Step::Back: {
                    if (!dialog || QApplication::activeModalWidget() != dialog || !dialog->isVisible()) return;
                    // The bar as it is drawn behind the dialog, once it has
                    // followed the work's end; as it stands after a while
                    // that is ample for that.
                    if (!backSince.isValid()) backSince.start();
                    if ((!runUsable() || stop->isEnabled()) && !backSince.hasExpired(std::chrono::milliseconds(kBarFollowsWithin).count()))
                        return;
                    runUsableBack = runUsable();
                    startBack = dialog->StartBox()->currentText();
                    endBack = dialog->EndBox()->currentText();
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nameBack = name->text();
                    stopGreyedBack = !stop->isEnabled();
                    runStateBack = frame.paneLabel(kRunStatePane)->text();
                    goBack = run.front()->grab().toImage();
                    saveMainWindowWith(frame, *dialog, QStringLiteral("upload-failure-dialog-back.png"));
                    step = Step::Done;
                    loop.waitingFor("the dialog's end on Escape");
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    return;
                }
                case Step::Done:
                    if (!dialog || !dialog->isVisible()) QApplication::exit(0);
                    return;
            }
        });
        person.start(10);
        const int status = loop.run();
        person.stop();
        fullDisk.reset();
        QCOMPARE(status, 0);
        // Told, as the command language tells it, not closed as on success.
        QCOMPARE(boxText.trimmed(), told);
        QCOMPARE(boxTitle, QStringLiteral("Error"));
        QVERIFY2(dialogHiddenUnderTheBox, "the dialog showed while its file was written");
        // Back as the person left it.
        QCOMPARE(startBack, typedStart);
        QCOMPARE(endBack, typedEnd);
        QCOMPARE(nameBack, QString::fromStdString(path.string()));
        // Nothing runs: the bar says so.
        QVERIFY2(runUsableBack, "Go, Step, Over, Return or Reset drawn greyed behind the dialog back after the failure");
        QVERIFY2(stopGreyedBack, "Stop drawn usable behind the dialog back after the failure");
        QCOMPARE(runStateBack, QString::fromLatin1(kStopText));
        QVERIFY2(goBack == goUsable, "Go is drawn otherwise than usable behind the dialog");
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

}  // namespace upload_failure

int runUploadFailureTests(int argc, char** argv) {
    upload_failure::UploadFailure tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "upload_failure_test.moc"
