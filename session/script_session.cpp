#include "session/script_session.h"

#include "session/core_entry_points.h"

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_output.h"
#include "platform/module/proc_binder.h"
#include "platform/settings/private_profile.h"
#include "platform/window/message_ids.h"

#include <fstream>
#include <istream>
#include <stdexcept>

namespace qel::session {

ScriptSession::ScriptSession(const std::string& libraryFolder,
                             const std::filesystem::path& workFolder, std::FILE* out)
    : out_(out),
      workFolder_(workFolder),
      transport_(loadLibrary(libraryFolder + "/libparlex.so")),
      core_(loadLibrary(libraryFolder + "/libqelvardll.so")),
      targetGui_(loadLibrary(libraryFolder + "/libqelvargui.so")) {
    decltype(&ENV_SetParlexInstance) setTransport = nullptr;
    decltype(&EVT_SetHWND) setEventWindow = nullptr;
    decltype(&EVT_RequestMode) requestMode = nullptr;
    module::bindEntryPoints(core_.handle(), module::ProcBinding{setTransport, "ENV_SetParlexInstance"},
                            module::ProcBinding{setEventWindow, "EVT_SetHWND"},
                            module::ProcBinding{requestMode, "EVT_RequestMode"},
                            module::ProcBinding{expressionInit_, "EXP_Init"});
    module::bindEntryPoints(targetGui_.handle(), module::ProcBinding{startTarget_, "VqbInitInstance"},
                            module::ProcBinding{commandInit_, "CMD_Init"},
                            module::ProcBinding{commandHappen_, "CMD_Happen"});

    // The settings live in the work folder, as if it were given as the
    // initial folder: sessions may run side by side.
    CVqbCoreApp& app = vqbApp();
    app.SetModules(core_.handle(), targetGui_.handle(), transport_.handle(), nullptr);
    app.SetProgramFolder(workFolder);
    app.SetApplicationName("qelvar");
    app.Options() = {};
    app.Options().initialFolderGiven = 1;
    app.Options().initialFolder = workFolder.string();
    app.Options().profileNameGiven = 1;
    app.Options().profileName = kSessionSettingsName;
    app.SetDefFilename({});
    app.SetProfilePath();
    settings::PrivateProfile(app.ProfilePath()).putString("INIT", "MULTIBOOT", "1");
    if (setTransport(transport_.handle()) != 1) {
        throw std::runtime_error("the transport library lacks an entry point");
    }

    // Core events reach the run-state cache, then the command language last.
    eventWindow_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& m) {
        if (m.id == win::kTargetEventMessage) onTargetEvent(static_cast<std::int32_t>(m.lParam));
        return win::LResult{0};
    });
    setEventWindow(eventWindow_.handle());
    requestMode(1);
}

ScriptSession::~ScriptSession() {
    console_.reset();
    if (connected_) {
        if (auto disconnect = reinterpret_cast<decltype(&IN1_Dis_Connect)>(
                core_.entryPoint("IN1_Dis_Connect"))) {
            disconnect();
        }
    }
    if (auto setEventWindow = reinterpret_cast<decltype(&EVT_SetHWND)>(core_.entryPoint("EVT_SetHWND"))) {
        setEventWindow(nullptr);
    }
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
}

void ScriptSession::onTargetEvent(std::int32_t code) {
    host::RunStateCache& cache = host::runStateCache();
    cache.beforeViews(code);
    cache.afterViews(code);
    commandHappen_(code);
}

bool ScriptSession::connectToSimulator(int port) {
    // What the start-up settings record for a LAN link.
    settings::PrivateProfile profile(vqbApp().ProfilePath());
    char portText[16];
    std::snprintf(portText, sizeof portText, "%X", static_cast<unsigned>(port));
    if (!profile.putString("PARLEX", "IF", "2") || !profile.putString("PARLEX", "IPADDR", "127.0.0.1") ||
        !profile.putString("PARLEX", "LANPORT", portText)) {
        throw std::runtime_error("cannot write " + vqbApp().ProfilePath().string());
    }
    return startTarget();
}

bool ScriptSession::connectThroughSettings() { return startTarget(); }

bool ScriptSession::startTarget() {
    // Nobody can answer a sheet here: both stay hidden, and one still
    // asked for is cancelled. Without an MCU file of its own, the target is
    // described as the simulated one is.
    settings::PrivateProfile profile(vqbApp().ProfilePath());
    if (profile.getString("MCU", "PATH").empty()) {
        const auto mcu = workFolder_ / "dulo.mcu";
        std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n";
        if (!profile.putString("MCU", "PATH", mcu.string()))
            throw std::runtime_error("cannot write " + vqbApp().ProfilePath().string());
    }
    if (!profile.putString("OTHER", "HIDE", "1") || !profile.putString("EMEM", "NextHide", "1")) {
        throw std::runtime_error("cannot write " + vqbApp().ProfilePath().string());
    }
    if (startTarget_() != 1) return false;
    connected_ = true;

    console_ = std::make_unique<host::ScriptConsole>(host::scriptInterpreter());
    console_->setListener([this](std::string_view text) {
        if (!typedEcho_.empty() && text == typedEcho_) {
            typedEcho_.clear();
            return;
        }
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fflush(out_);
    });
    // The expression front end before the command language, as at the
    // desktop program's start-up: until then an expression is one number.
    expressionInit_();
    // A failed start has already shown the name it could not bind.
    if (commandInit_() != 1) throw std::runtime_error("the command language did not start");
    return true;
}

bool ScriptSession::runScript(const std::string& file) {
    if (console_->open(file) != 1) return false;
    // Each command is echoed after the prompt the one before it left; the
    // first one's is given here, as a typed session starts with it.
    console_->prompt();
    console_->run();
    std::fputc('\n', out_);
    return true;
}

std::size_t ScriptSession::failedCommands() const { return console_ ? console_->failures() : 0; }

void ScriptSession::runInteractive(std::istream& in, bool terminalEchoes) {
    console_->prompt();
    for (std::string line; !vqbApp().GetQuitFlag() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            console_->prompt();
            continue;
        }
        // The console echoes a command into its output and logs; a terminal
        // has already shown it as it was typed.
        if (terminalEchoes) typedEcho_ = line + "\n";
        console_->execute(line);
        typedEcho_.clear();
    }
    std::fputc('\n', out_);
}

}  // namespace qel::session
