/*
 * Brings up the desktop program around an application object it does not own. The constructor
 * prepares that object and builds a set of callbacks, through which the startup sequence creates
 * the main window, shows it and updates two status labels. InitInstance runs the sequence and then
 * watches the instance guard's descriptor; ExitInstance undoes this in reverse.
 */
#include "host/frame/desktop_startup.h"

#include "host/frame/definition_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QStatusBar>

#include <filesystem>

namespace qel::host {

namespace {

// The application as the command line and the program file leave it before
// the first step.
CVqbCoreApp& prepared(CVqbCoreApp& app, const std::string& programFile,
                      const std::string& commandLine) {
    // A program file "/opt/tool/main.exe" gives the folder "/opt/tool" and the name "main", which
    // later becomes the window title.
    const std::filesystem::path program(programFile);
    app.SetProgramFolder(program.parent_path());
    app.SetApplicationName(program.stem().string());
    if (!commandLine.empty()) app.ParseOptions(commandLine);
    return app;
}

}  // namespace

// Members initialise in declaration order, so app_ and automationOnly_ have to be declared ahead
// of startup_: prepared() must have run, and hooks() reads the flag.
DesktopStartup::DesktopStartup(CVqbCoreApp& app, const std::string& programFile,
                               const std::string& commandLine)
    : app_(prepared(app, programFile, commandLine)),
      automationOnly_(startedForAutomation(commandLine)),
      startup_(app, hooks()) {}

DesktopStartup::~DesktopStartup() = default;

StartupHooks DesktopStartup::hooks() {
    StartupHooks hooks;
    hooks.chooseDefinition = &DefinitionDialog::choose;
    hooks.automationOnly = automationOnly_;
    // Sampled once, while the constructor runs; Ctrl pressed later is not seen.
    hooks.ctrlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    hooks.createMainFrame = [this] {
        frame_ = std::make_unique<MainFrame>();
        frame_->setWindowTitle(QString::fromStdString(app_.ApplicationName()));
        auto* status = frame_->statusBar();
        status->addWidget(new QLabel(QString::fromStdString(app_.GetDefFilename())), 1);
        // The status bar owns both labels, so these pointers are valid only while frame_ lives,
        // and showStatus needs createMainFrame to have run.
        measure_ = new QLabel(status);
        breakReason_ = new QLabel(status);
        status->addPermanentWidget(measure_);
        status->addPermanentWidget(breakReason_);
        return true;
    };
    hooks.showMainFrame = [this] { frame_->show(); };
    hooks.showStatus = [this](std::int32_t measure, std::int32_t reason) {
        measure_->setText(QStringLiteral("Time %1").arg(measure));
        breakReason_->setText(QStringLiteral("Break %1").arg(reason));
    };
    return hooks;
}

int DesktopStartup::InitInstance() {
    const int result = startup_.InitInstance();
    if (InstanceGuard* instance = app_.Instance(); instance && instance->listeningFd() >= 0) {
        handOver_ = std::make_unique<QSocketNotifier>(instance->listeningFd(),
                                                      QSocketNotifier::Read);
        QObject::connect(handOver_.get(), &QSocketNotifier::activated,
                         [this] { app_.TakeHandOver(); });
    }
    return result;
}

int DesktopStartup::ExitInstance(std::vector<std::string>* freed) {
    // The notifier goes first, so that no hand-over is taken while the program shuts down; the
    // frame goes last, because the callbacks still point into it.
    handOver_.reset();
    const int code = startup_.ExitInstance(freed);
    frame_.reset();
    return code;
}

}  // namespace qel::host
