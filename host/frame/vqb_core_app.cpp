#include "host/frame/vqb_core_app.h"

#include "host/frame/core_functions.h"
#include "host/frame/profile_functions.h"

void CVqbCoreApp::SetModules(qel::ModuleHandle core, qel::ModuleHandle targetGui, qel::ModuleHandle transport,
                             qel::ModuleHandle macroEngine) {
    core_ = core;
    targetGui_ = targetGui;
    transport_ = transport;
    macroEngine_ = macroEngine;
}

CVqbCoreApp& vqbApp() {
    static CVqbCoreApp app;
    return app;
}

void CVqbCoreApp::SetHelpPath() { helpPath_ = AfxGetModuleDirectory(); }

void CVqbCoreApp::SetProfilePath() {
    if (profile_.empty()) return;
    using SetInitFile = const char* (*)(const char*);
    if (auto* set = reinterpret_cast<SetInitFile>(qel::host::findCoreEntryPoint("ENV_SetInitFile"))) {
        set(profile_.c_str());
    }
}

int CVqbCoreApp::CheckMultiBoot(const char*) { return 1; }
