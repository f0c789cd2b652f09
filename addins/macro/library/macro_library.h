// The library's one state object: the core functions bound at the first
// call of an export, the ports to the host program, the settings of its
// section and the engines.
#pragma once

#include "addins/macro/engine/macro_engine_library.h"
#include "addins/macro/library/host_ports.h"

#include <memory>

namespace qel::macro {

class MacroLibrary {
public:
    MacroLibrary();
    ~MacroLibrary();

    // Binds the core functions once; false for good when one was missing
    // (its name has been shown once): the library then acts as if absent.
    bool ensureBound();
    MacroEngineLibrary& engines() { return engines_; }
    const EngineSettings& settings() const { return settings_; }
    // Reads the engine's section of the settings file again.
    void readSettings();
    // Ports that tests put in place of the host's.
    void setWindowHandOff(WindowHandOff* window);
    void setProcessRunner(ProcessRunner* runner);
    // Back to a library that has bound nothing (tests).
    void reset();

private:
    bool bindEngine(MacroMachine& engine);
    void connectPorts();

    bool tried_ = false;
    bool usable_ = false;
    CoreFunctions core_;
    EngineSettings settings_;
    HostPorts hostPorts_;
    GuiCommandPort commandPort_{settings_};
    WindowHandOff* window_ = nullptr;
    ProcessRunner* process_ = nullptr;
    MacroEngineLibrary engines_;
};

MacroLibrary& macroLibrary();

}  // namespace qel::macro
