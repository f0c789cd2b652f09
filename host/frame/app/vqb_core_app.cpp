#include "host/frame/app/vqb_core_app.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/download/load_file.h"
#include "host/frame/download/recent_downloads.h"
#include "host/frame/profile/profile_location.h"
#include "platform/module/missing_entry_point.h"
#include "platform/module/module.h"

#include <cstdio>

CVqbCoreApp::CVqbCoreApp() : document_(std::make_unique<CVqbDoc>()) {
    // The document outlives the closing of its last window.
    document_->SetAutoDelete(false);
}

CVqbCoreApp::~CVqbCoreApp() = default;

void CVqbCoreApp::SetModules(qel::ModuleHandle core, qel::ModuleHandle targetGui, qel::ModuleHandle transport,
                             qel::ModuleHandle macroEngine) {
    if (core != core_) qel::host::forgetCoreFunctions();
    core_ = core;
    targetGui_ = targetGui;
    transport_ = transport;
    macroEngine_ = macroEngine;
}

void CVqbCoreApp::SetProfilePath() {
    profile_ = qel::host::profilePathFor(options_, applicationName_, programFolder_);
    // The core keeps the pointer it is given: profile_ stays unchanged until
    // the next call hands over the new one.
    if (auto setInitFile = qel::host::coreFunctions().ENV_SetInitFile)
        setInitFile(profile_.c_str());
}

void CVqbCoreApp::SetHelpPath() {
    const char* name = nullptr;
    if (auto helpName = qel::host::coreFunctions().ENV_Get_VQB_HELP) name = helpName();
    helpPath_ = (programFolder_ / (name ? name : "")).string();
}

void CVqbCoreApp::ParseOptions(const std::vector<std::string>& arguments) {
    qel::host::CommandLineActions actions;
    // The application name is still the program's own at this point: the
    // product name comes later from the definition file.
    actions.unregister = [this] { DeleteRegistryTree(applicationName_.c_str()); };
    // A word it does not take has ended the program before (refusedArgument).
    qel::host::ParseOptions(arguments, options_, actions);
    // The names are the folder's the program was started in: a source is
    // otherwise looked for beside the last program loaded, and the running
    // instance a second start hands them to works in a folder of its own.
    options_.loadFile = qel::host::wholePath(options_.loadFile);
    options_.editFile = qel::host::wholePath(options_.editFile);
}

bool CVqbCoreApp::BindCoreEntryPoints() {
    try {
        qel::host::bindProgramCoreFunctions();
        return true;
    } catch (const qel::module::MissingEntryPoint&) {
        return false;
    }
}

void CVqbCoreApp::LoadStdProfileSettings(unsigned recentFiles) {
    ::LoadStdProfileSettings(static_cast<int>(recentFiles));
}

void CVqbCoreApp::FreeLibraries(std::vector<std::string>* freed) {
    // The target GUI library and the core call into each other's data
    // until they go; the transport goes last, as both use it.
    for (qel::ModuleHandle* handle : {&targetGui_, &core_, &macroEngine_, &transport_}) {
        for (auto it = owned_.begin(); it != owned_.end(); ++it) {
            if (it->second != handle) continue;
            if (*handle) {
                // A later library may be given the same handle.
                if (handle == &core_) qel::host::forgetCoreFunctions();
                qel::module::freeModule(*handle);
                if (freed) freed->push_back(it->first);
            }
            *handle = nullptr;
            owned_.erase(it);
            break;
        }
    }
}

void CVqbCoreApp::DeleteDocument() { document_.reset(); }

void CVqbCoreApp::Reset() {
    FreeLibraries();
    core_ = targetGui_ = transport_ = macroEngine_ = hardwareEvents_ = nullptr;
    definitionFile_.clear();
    profile_.clear();
    helpPath_.clear();
    options_ = {};
    document_ = std::make_unique<CVqbDoc>();
    document_->SetAutoDelete(false);
    templates_.clear();
    instance_.reset();
    handOver_ = {};
    handOverReply_.reset();
    handOverAnswer_ = nullptr;
    targetStartFailure_.clear();
    heldWrites_.clear();
    writesHeld_ = true;
    shortcuts_ = qel::host::ShortcutKeys();
    recentDownloads_ = qel::host::CRecentDownloadList();
    mainWindow_ = nullptr;
    sourceStepping_ = 0;
    initial_ = 1;
    resume_ = 0;
    quit_ = 0;
}

CVqbCoreApp& vqbApp() {
    static CVqbCoreApp app;
    return app;
}

CVqbDoc* CVqbCoreApp::OpenDocumentFile(const char* name) {
    // The download's own result is not the caller's concern: a failure has
    // left the core's error for whoever shows it.
    if (const auto document = qel::host::parseDocumentName(name))
        Utility::LoadFile(document->path.c_str(), document->kind);
    return GetDocument();
}
