// What a Qt Test case over a fresh desktop holds: its own folders, the
// example program, the simulator, and the boxes the desktop showed the
// person; and the main window's picture with a window of its own drawn over
// it where the window shows on the screen.
#pragma once

#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/gui/desktop_over_simulator.h"
#include "tests/support/case_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel::host::test {

class SimulatorDesktop {
public:
    explicit SimulatorDesktop(const char* folderPrefix) : root_(folderPrefix) {}

    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path settings() const { return root_.path() / "desktop-run"; }
    const std::filesystem::path& program() const { return program_; }

    // Once for all cases; false where gcc -m32 is not usable here. With
    // `ownSource` the program comes from a copy of the example's source
    // under root() (source()), which a case may change on disk.
    bool buildProgram(bool ownSource = false) {
        program_ = settings() / "first_program.elf";
        if (!ownSource) return buildExampleProgram(program_);
        source_ = buildExampleProgramFromCopy(root() / "source", program_);
        return !source_.empty();
    }
    const std::filesystem::path& source() const { return source_; }

    // How the desktop's boxes reach the person: recorded and answered at
    // once, or shown as the person sees them.
    enum class Boxes { Recorded, Shown };

    // Before each case: the user folders, a fresh application and the
    // person's boxes.
    void begin(Boxes boxes = Boxes::Recorded) {
        useOwnUserFolders(root_.path());
        vqbApp().Reset();
        // A target left running by the case before is not this desktop's.
        runStateCache().reset();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        if (boxes == Boxes::Shown) ui::installUiServices(std::make_shared<QtUiServices>());
        else ui::installUiServices(ui_);
    }

    void end() {
        sim_.reset();
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    // Called with the written settings before the desktop reads them.
    std::function<void(const std::filesystem::path& file)> adjustSettings;

    ui::RecordingUiServices& ui() const { return *ui_; }
    // The simulator of the desktop started last; -1 without one.
    pid_t simulatorPid() const { return sim_ ? sim_->pid() : -1; }

    // The texts of the boxes recorded so far, a line each.
    std::string messages() const {
        std::string text;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
        return text;
    }

    // The desktop as `scripts/run --desktop` starts it, over a fresh
    // simulator; null with `why` when it did not start. With `oneInstance`
    // it is the one desktop that second starts hand their requests to.
    std::unique_ptr<DesktopStartup> started(std::string& why, bool oneInstance = false) {
        auto startup = unstarted(program_, why, oneInstance);
        if (!startup) return nullptr;
        if (startup->InitInstance() == 1) return startup;
        why = messages() + startup->steps().failureReason();
        return nullptr;
    }

    // The desktop over a fresh simulator as started() makes it for
    // `program`, before its start-up, which the case runs; null with `why`
    // when the simulator did not start.
    std::unique_ptr<DesktopStartup> unstarted(const std::filesystem::path& program, std::string& why,
                                              bool oneInstance = false) {
        if (!startSimulatorWithSettings(sim_, settings(), why)) return nullptr;
        if (oneInstance) settings::PrivateProfile(settings() / "qelvar.ini").putInt("INIT", "MULTIBOOT", 0);
        if (adjustSettings) adjustSettings(settings() / "qelvar.ini");
        return std::make_unique<DesktopStartup>(vqbApp(), QELVAR_BIN_DIR "/qelvar",
                                                desktopRunArguments(settings(), program));
    }

    // started(), and its main window shown on the screen at the size the
    // cases draw it; with `active` also the active window, which the keys
    // of its table reach. Null with `why` when any of it did not come.
    std::unique_ptr<DesktopStartup> startedOnScreen(std::string& why, bool active = false) {
        auto startup = started(why);
        if (!startup) return nullptr;
        CMainFrame& frame = *startup->frame();
        frame.resize(1000, 700);
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame)) {
            why = "the main window never showed on the screen";
            return nullptr;
        }
        if (!active) return startup;
        frame.activateWindow();
        if (!QTest::qWaitFor([&] { return frame.isActiveWindow(); })) {
            why = "the main window never became the active window";
            return nullptr;
        }
        return startup;
    }

private:
    ::qel::test::CaseFolder root_;
    std::filesystem::path program_;
    std::filesystem::path source_;
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

// The item `name` of the menu bar's menu `top`, as the texts show with
// their "&"; null when absent.
inline QAction* menuBarItem(QMenuBar& bar, const QString& top, const QString& name) {
    for (QAction* item : bar.actions()) {
        if (item->text() != top || !item->menu()) continue;
        for (QAction* inner : item->menu()->actions())
            if (inner->text() == name) return inner;
    }
    return nullptr;
}

// The main window with `over` drawn where it shows on the screen, whole
// where it reaches past the main window, saved as a test artifact.
inline void saveMainWindowWith(QWidget& main, QWidget& over, const QString& name) {
    const QRect area = main.frameGeometry().united(over.frameGeometry());
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        painter.drawPixmap(main.frameGeometry().topLeft() - area.topLeft(), main.grab());
        painter.drawPixmap(over.frameGeometry().topLeft() - area.topLeft(), over.grab());
    }
    if (!qel::test::screenshotFilesWritten()) return;
    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
    picture.save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + name);
}

}  // namespace qel::host::test
