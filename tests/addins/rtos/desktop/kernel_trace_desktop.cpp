/*
 * Builds a complete desktop run in a temporary folder and takes it down again. The start compiles
 * the kernel image, launches the simulator, writes the definition and settings files that point at
 * both, and only then runs the application's start-up, which reads them. The window library is
 * attached after that, since it binds names from the core the start-up loaded. Application, window
 * library and message box services are process-wide, so one desktop should run at a time and be
 * stopped before the next.
 */
#include "kernel_trace_desktop.h"

#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "tests/support/desktop_start_files.h"

#include <QtGlobal>

#include <cstdio>
#include <fstream>

namespace qel::rtos::test {

namespace {

using qel::test::builtLibrary;

// The entry point names are formed from kind: "KNTraceWindow" yields InitializeKNTraceWindow,
// CreateKNTraceWindow and so on, so kind must match the library's exports exactly.
void windowSection(std::ostream& out, int index, const char* title, int id, const char* kind) {
    out << "[Window" << index << "]\nTitle=" << title << "\nID=" << id
        << "\nModule=" QELVAR_TEST_LIB_DIR "/libqelvarRTOSWin.so\nInitialize=Initialize" << kind
        << "\nCreate=Create" << kind << "\nIsEnableToOpen=IsEnableToOpen" << kind << "\nGetOptionMenuID=GetOptionMenuID"
        << kind << "\nAppend=1\n";
}

}  // namespace

KernelTraceDesktop::KernelTraceDesktop() = default;

KernelTraceDesktop::~KernelTraceDesktop() { stop(); }

// An early return leaves the parts already started in place; stop() or the destructor clears them.
std::string KernelTraceDesktop::start(DesktopCore core, const qel::test::KernelTraceImageOptions& image) {
    const auto program = qel::test::buildKernelImage(qel::test::kernelTraceImage(image), root() / "program", "kernel");
    // The end-to-end test skips itself when the reason begins with "gcc -m32", so keep that
    // beginning.
    if (!program) return "gcc -m32 is not usable here";
    std::string why;
    // Port 0 leaves the choice to the system; the port actually taken is read back and written to
    // the settings below.
    sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0", "--kind", "2"}, why);
    if (!sim_ || !sim_->tcpPort()) return "qelvarsim: " + (sim_ ? sim_->firstLine() : why);

    const auto bin = root() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream def(bin / "dulo.def");
        // WindowCount has to agree with the four sections written below, indexed 0 to 3. The
        // enclosing block closes the file before the start-up reads it.
        def << "[GENERAL]\nProductName=qelsim\nWindowCount=4\n[DLLNAME]\nVQBDLL="
            << (core == DesktopCore::TraceDouble ? std::string(QEL_KERNEL_TRACE_DOUBLE) : builtLibrary("libqelvardll.so"))
            << "\nVQBGUI=" << builtLibrary("libqelvargui.so") << "\nPARLEX=" << builtLibrary("libparlex.so") << "\n";
        windowSection(def, 0, "KN Trace Window", kKernelTraceWindowId, "KNTraceWindow");
        windowSection(def, 1, "KN Analyze Window", kKernelAnalysisWindowId, "KNAnalyzeWindow");
        windowSection(def, 2, "Task Trace Window", kTaskTraceWindowId, "OSTraceWindow");
        windowSection(def, 3, "Task Analyze Window", kTaskAnalysisWindowId, "OSAnalyzeWindow");
    }
    const auto mcu = qel::test::writeMcuFile(bin);

    const auto config = root() / "config";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    std::filesystem::create_directories(config / "qelvar");
    {
        settings::PrivateProfile profile(config / "qelvar" / "qelsim.ini");
        qel::test::putTcpLink(profile, *sim_->tcpPort(), mcu);
        profile.putString("OTHER", "FMT", "3");
        profile.putString("OTHER", "OMF", "15");
        profile.putString("OTHER", "AutoLoad", "0");
        profile.putString("OTHER", "LOADMODE", "4");
    }

    vqbApp().Reset();
    ui_ = std::make_shared<ui::RecordingUiServices>();
    // Installed before the start-up so that its message boxes are recorded and can be quoted in
    // the failure text.
    ui::installUiServices(ui_);
    startup_ = std::make_unique<host::DesktopStartup>(vqbApp(), (bin / "qelvar").string(),
                                                      std::vector<std::string>{"-LOAD", program->string()});
    if (startup_->InitInstance() != 1) return "start-up ended at " + startup_->steps().endedAt() + "\n" + messages();
    // What the shipped library does when the start-up loads it.
    if (!rtosLibrary().attach()) return "the RTOS library did not bind the core's names\n" + messages();
    if (core == DesktopCore::TraceDouble) {
        // Looked up in the core instance the application loaded, so the test edits the same state
        // that the windows read.
        const auto state = reinterpret_cast<KernelTraceDoubleStateFn>(
            module::findEntryPoint(vqbApp().GetVqbDllInstance(), kKernelTraceDoubleState));
        if (!state) return "the core is not the trace double";
        double_ = state();
        double_->reset();
    }
    return {};
}

// The application exits first, while the simulator still runs, and the recorder goes last so that
// it catches shut-down messages. A repeated call finds startup_ empty and returns 0.
int KernelTraceDesktop::stop() {
    int code = 0;
    if (startup_) {
        code = startup_->ExitInstance();
        startup_.reset();
    }
    // Points into the core library's state, so it is dropped with the desktop.
    double_ = nullptr;
    rtosLibrary().reset();
    sim_.reset();
    vqbApp().Reset();
    if (ui_) ui::installUiServices(nullptr);
    ui_.reset();
    return code;
}

// Leaves out the box titles, and returns an empty text once stop() has released the recorder.
std::string KernelTraceDesktop::messages() const {
    std::string text;
    if (!ui_) return text;
    for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) text += call.text + "\n";
    return text;
}

std::size_t KernelTraceDesktop::messageCount() const {
    return ui_ ? ui_->callsOf(ui::UiCall::Kind::MessageBox).size() : 0;
}

}  // namespace qel::rtos::test
