/*
 * Stores the libraries' module handles together and provides the one process-wide application
 * object, built on the first vqbApp() call.
 */
#include "host/frame/vqb_core_app.h"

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
