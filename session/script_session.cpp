#include "session/script_session.h"

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "host/frame/err_functions.h"
#include "host/frame/run_state.h"
#include "host/frame/vqb_core_app.h"
#include "host/srcwin/script_output.h"
#include "platform/module/proc_binder.h"
#include "platform/settings/private_profile.h"
#include "platform/window/message_ids.h"

#include <istream>
#include <stdexcept>

namespace qel::session {
namespace {

constexpr std::int32_t kLanPort = 282;

module::Module loadLibrary(const std::string& path) {
    module::Module library = module::Module::load(path);
    if (!library) throw std::runtime_error(library.error());
    return library;
}

}  // namespace

ScriptSession::ScriptSession(const std::string& libraryFolder,
                             const std::filesystem::path& workFolder, std::FILE* out)
    : out_(out),
      transport_(loadLibrary(libraryFolder + "/libparlex.so")),
      core_(loadLibrary(libraryFolder + "/libqelvardll.so")),
      targetGui_(loadLibrary(libraryFolder + "/libqelvargui.so")) {
    const auto settings = workFolder / "qelvar.ini";
    // What the start-up settings record for a LAN link to the simulated target.
    settings::PrivateProfile(settings).putString("PARLEX", "IPADDR", "127.0.0.1");

    decltype(&ENV_SetInitFile) setInitFile = nullptr;
    decltype(&ENV_SetParlexInstance) setTransport = nullptr;
    decltype(&EVT_SetHWND) setEventWindow = nullptr;
    decltype(&EVT_RequestMode) requestMode = nullptr;
    int (*commandInit)() = nullptr;
    module::bindEntryPoints(core_.handle(), module::ProcBinding{setInitFile, "ENV_SetInitFile"},
                            module::ProcBinding{setTransport, "ENV_SetParlexInstance"},
                            module::ProcBinding{setEventWindow, "EVT_SetHWND"},
                            module::ProcBinding{requestMode, "EVT_RequestMode"});
    module::bindEntryPoints(targetGui_.handle(), module::ProcBinding{commandInit, "CMD_Init"},
                            module::ProcBinding{commandHappen_, "CMD_Happen"});

    setInitFile(settings.c_str());
    if (setTransport(transport_.handle()) != 1) {
        throw std::runtime_error("the transport library lacks an entry point");
    }
    vqbApp().SetModules(core_.handle(), targetGui_.handle(), transport_.handle(), nullptr);
    vqbApp().SetProfileFile(settings);
    ERR_Init();

    // Core events reach the run-state cache, then the command language last.
    eventWindow_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& m) {
        if (m.id == win::kTargetEventMessage) onTargetEvent(static_cast<std::int32_t>(m.lParam));
        return win::LResult{0};
    });
    setEventWindow(eventWindow_.handle());
    requestMode(1);

    console_ = std::make_unique<host::ScriptConsole>(host::scriptInterpreter());
    console_->setListener([this](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fflush(out_);
    });
    // A failed start has already shown the name it could not bind.
    if (commandInit() != 1) throw std::runtime_error("the command language did not start");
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

bool ScriptSession::connect(int port) {
    decltype(&IN1_SetEnv) setEnvironment = nullptr;
    decltype(&IN1_Init) initialise = nullptr;
    decltype(&IN1_init_inter) initialiseTarget = nullptr;
    module::bindEntryPoints(core_.handle(), module::ProcBinding{setEnvironment, "IN1_SetEnv"},
                            module::ProcBinding{initialise, "IN1_Init"},
                            module::ProcBinding{initialiseTarget, "IN1_init_inter"});
    std::string host = "127.0.0.1";
    std::string portText = std::to_string(port);
    if (setEnvironment("MONTIVO", 10, 0) != 1 ||
        initialise(kLanPort, host.data(), portText.data()) != 1 || initialiseTarget() != 1) {
        ERR_DispErrMsg();
        return false;
    }
    connected_ = true;
    return true;
}

bool ScriptSession::runScript(const std::string& file) {
    if (console_->open(file) != 1) return false;
    console_->run();
    std::fputc('\n', out_);
    return true;
}

void ScriptSession::runInteractive(std::istream& in) {
    console_->prompt();
    for (std::string line; !vqbApp().GetQuitFlag() && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            console_->prompt();
            continue;
        }
        console_->execute(line);
    }
    std::fputc('\n', out_);
}

}  // namespace qel::session
