// The command language on a terminal: the libraries loaded and bound as the
// desktop program binds them, the target connected, and command lines run
// from a script file or typed one by one, their output printed as it comes.
#pragma once

#include "host/srcwin/script_console.h"
#include "platform/module/module.h"
#include "platform/window/window_registry.h"

#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace qel::session {

// The settings file the session works on, in its work folder.
inline constexpr const char* kSessionSettingsName = "qelvar.ini";

class ScriptSession {
public:
    // Loads libparlex.so, libqelvardll.so and libqelvargui.so from the
    // folder, with the settings file kSessionSettingsName in the work folder
    // (put there before, or made as needed). Throws std::runtime_error, or
    // module::MissingEntryPoint for a library that lacks a name.
    ScriptSession(const std::string& libraryFolder, const std::filesystem::path& workFolder,
                  std::FILE* out);
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Start the target as the desktop program does, both sheets hidden,
    // then the command language. False, with the error shown, when the
    // target is not reached.
    // Over a LAN link to the monitor at 127.0.0.1:port.
    bool connectToSimulator(int port);
    // Over the link the settings name.
    bool connectThroughSettings();

    // Runs a script file to its end; a failed command is shown and the
    // script goes on. False when the file cannot be opened.
    bool runScript(const std::string& file);
    // The commands of the script that failed.
    std::size_t failedCommands() const;

    // Runs each line of the input as a typed command until the input ends
    // or a command asks the program to quit. `terminalEchoes`: the input
    // and the output are one terminal, which shows each line as it is typed,
    // so the console's echo of it is not printed again.
    void runInteractive(std::istream& in, bool terminalEchoes);

private:
    void onTargetEvent(std::int32_t code);
    bool startTarget();

    std::FILE* out_;
    std::filesystem::path workFolder_;
    module::Module transport_;
    module::Module core_;
    module::Module targetGui_;
    int (*startTarget_)() = nullptr;
    void (*expressionInit_)() = nullptr;
    int (*commandInit_)() = nullptr;
    int (*commandHappen_)(std::int32_t) = nullptr;
    win::WindowRegistration eventWindow_;
    bool connected_ = false;
    // The console's echo of the command being run, left out of the output.
    std::string typedEcho_;
    std::unique_ptr<host::ScriptConsole> console_;
};

}  // namespace qel::session
