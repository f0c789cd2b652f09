#include "host/frame/app/desktop_startup.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/definition_dialog.h"
#include "host/frame/app/hand_over_watch.h"
#include "host/frame/app/held_close.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/download/load_file.h"
#include "host/frame/drops/drop_rules.h"
#include "host/frame/mainframe/status_texts.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/frame/templates/window_commands.h"
#include "host/frame/templates/window_kinds.h"
#include "host/srcwin/edit_request.h"
#include "host/srcwin/scri_functions.h"
#include "host/frame/profile/profile_location.h"
#include "platform/system/private_folders.h"
#include "platform/ui/ui_services.h"

#include <QGuiApplication>
#include <QSettings>

#include <filesystem>
#include <string>

namespace qel::host {

namespace {

// The application as the command line and the program file leave it before
// the first step.
CVqbCoreApp& prepared(CVqbCoreApp& app, const std::string& programFile,
                      const std::vector<std::string>& arguments) {
    const std::filesystem::path program(programFile);
    app.SetProgramFolder(program.parent_path());
    app.SetApplicationName(program.stem().string());
    if (!arguments.empty()) app.ParseOptions(arguments);
    return app;
}

// Qt's file dialogs keep their history (the folders last visited, the side
// bar) in Qt's own settings of the user, a "QtProject.conf" among the
// user's other programs' settings; it is kept with this program's settings
// instead, where the user looks for what the program keeps.
void keepQtSettingsWithOurs() {
    const std::filesystem::path folder = userSettingsFolder();
    if (folder.empty()) return;
    // Qt replaces its file with the file's own mode, but makes a new one
    // with the umask's: made here, it is the user's alone from the start,
    // as everything else in the folder.
    system::makePrivateFile(folder / "QtProject.conf");
    const QString path = QString::fromStdString(folder.string());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

}  // namespace

DesktopStartup::DesktopStartup(CVqbCoreApp& app, const std::string& programFile,
                               const std::vector<std::string>& arguments)
    : app_(prepared(app, programFile, arguments)),
      automationOnly_(startedForAutomation(arguments)),
      // Start-up already connects to the target and may download.
      pump_(std::make_unique<QtMessagePump>()),
      startup_(app, hooks()) {
    keepQtSettingsWithOurs();
}

DesktopStartup::~DesktopStartup() = default;

StartupHooks DesktopStartup::hooks() {
    StartupHooks hooks;
    // Nobody could answer the question without a window: a start for
    // automation takes only a definition file that needs no choosing.
    if (!automationOnly_) hooks.chooseDefinition = &DefinitionDialog::choose;
    hooks.automationOnly = automationOnly_;
    hooks.ctrlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    hooks.createMainFrame = [this] {
        frame_ = std::make_unique<CMainFrame>();
        frame_->setWindowTitle(QString::fromStdString(app_.ApplicationName()));
        // Every download of the frame goes through the one loader.
        frame_->setLoadFile([](const std::string& path, int kind) { return Utility::LoadFile(path.c_str(), kind); });
        frame_->setChangedSources(&qel::srcwin::ChangedSources);
        return true;
    };
    hooks.showMainFrame = [this] {
        if (frame_->showMaximizedAtStart()) frame_->showMaximized();
        else frame_->show();
        // Named once the window is up, all in one message.
        if (const std::string skipped = frame_->addIns().skippedMessage(); !skipped.empty())
            ui::uiServices().messageBox(skipped, app_.ApplicationName(), ui::Buttons::Ok, ui::Icon::Warning);
    };
    // A program named on the command line, else the remembered one.
    hooks.loadProgram = [](const std::string& file) { return Utility::LoadFile(file.c_str(), kLoadProgramMode) != 0; };
    hooks.autoLoad = [] { return Utility::AutoLoad(0) != 0; };
    // The script window's own command opens it (or brings it up), then the
    // script runs there as a script chosen in it would.
    hooks.runStartupScript = [this](const std::string& script) {
        if (!frame_) return;
        frame_->router().run(kCmdScriptWindow);
        SCRI_ScriptOpen(script.c_str(), 0);
    };
    // The program window, the first of the window kinds.
    hooks.openProgramWindow = [this] {
        if (frame_) frame_->windowCommands().open(kWindowKinds[0]);
    };
    hooks.openEditFile = [this] {
        qel::srcwin::OpenEditFile(app_.Options().editFile, app_.Options().editLine);
    };
    hooks.resumeWindows = [this] { return frame_ ? frame_->ResumeWindows() : 1; };
    hooks.releaseAccelerators = [this] {
        const bool had = app_.Shortcuts().accelTable() != nullptr;
        app_.Shortcuts().setTableListener({});
        app_.Shortcuts().DestroyAccelTable();
        return had;
    };
    hooks.showStatus = [this] {
        if (!frame_) return;
        const auto time = measuredTime(coreFunctions());
        frame_->SetStatusMeasure(time ? time->c_str() : nullptr);
        // No cause collapses the break pane.
        const auto cause = breakCause(coreFunctions());
        frame_->SetStatusBreak(cause ? cause->c_str() : nullptr);
    };
    return hooks;
}

int DesktopStartup::InitInstance() {
    int result = 0;
    {
        // Start-up runs before the application's event loop: a close that
        // its pumps deliver waits for that loop.
        const WorkBelowLoop below;
        result = startup_.InitInstance();
    }
    // The target's events during start-up leave the commands as they were
    // built; the first window a person sees shows what each can do now.
    if (frame_) frame_->updateCommands();
    if (InstanceGuard* instance = app_.Instance(); instance && instance->reception()) {
        // Still starting up, a request would meet no window to open it in.
        handOver_ = std::make_unique<HandOverWatch>(
            *instance->reception(), [this] { return app_.IsInitial() != 0; },
            [this](HandOverRequest request, const HandOverWatch::Answer& answer) {
                app_.TakeHandOver(std::move(request), answer);
            });
    }
    return result;
}

int DesktopStartup::ExitInstance(std::vector<std::string>* freed) {
    handOver_.reset();
    // The windows go first, while the libraries they were made from and the
    // core they call are still loaded: a window's last act (saving its
    // settings, giving the target's trace settings back) reaches the core.
    frame_.reset();
    const int code = startup_.ExitInstance(freed);
    pump_.reset();
    return code;
}

}  // namespace qel::host
