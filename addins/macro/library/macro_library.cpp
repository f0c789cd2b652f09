/*
 * Resolves the entry points the macro engine needs and connects the engines to the host, in two
 * stages. ensureBound comes first: it fills the shared core function table, connects the ports and
 * installs the window services. That connection also hands the engines a binder, bindEngine, which
 * refreshes the settings and fills a machine's own function table. Both stages work on one object,
 * whose core table and settings are reached by pointer or reference from the ports, so they are
 * changed in place.
 */
#include "addins/macro/library/macro_library.h"

#include "addins/macro/window/window_services.h"

#include "host/frame/idelink/editor_command.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/proc_binder.h"
#include "platform/settings/private_profile.h"

#include <filesystem>

namespace qel::macro {
namespace {

constexpr const char* kSection = "MacroEngine";

}  // namespace

// Finds the entry whose declaration starts with the name followed directly by an opening bracket.
// The bracket keeps a name from matching a longer one: "AB" matches "AB(int)" but not "ABC(int)".
// A name without an entry is returned unchanged and serves as its own symbol.
const char* cexpSymbol(const char* name) {
    const std::string_view wanted(name);
    for (const auto& entry : kCexpEntryPoints) {
        const std::string_view declaration(entry.declaration);
        if (declaration.size() > wanted.size() && declaration.substr(0, wanted.size()) == wanted &&
            declaration[wanted.size()] == '(')
            return entry.symbol;
    }
    return name;
}

// The host ports keep a reference to core_, so core_ must stay declared ahead of hostPorts_ in the
// class.
MacroLibrary::MacroLibrary() : hostPorts_(core_) {}
MacroLibrary::~MacroLibrary() = default;

void MacroLibrary::readSettings() {
    // Starting from defaults drops roots and commands that have since been removed from the
    // section. Without a profile path only the start folder is filled in.
    settings_ = EngineSettings{};
    std::error_code error;
    settings_.startFolder = std::filesystem::current_path(error).string();
    const auto& file = vqbApp().ProfilePath();
    if (file.empty()) return;
    const ::qel::settings::PrivateProfile profile(file);
    settings_.fileRoots = host::idelink::splitWords(profile.getString(kSection, "FileRoots"));
    settings_.systemCommands = host::idelink::splitWords(profile.getString(kSection, "SystemCommands"));
}

void MacroLibrary::connectPorts() {
    EnginePorts ports;
    ports.script = &hostPorts_.script;
    ports.stop = &hostPorts_.stop;
    ports.host = &hostPorts_.host;
    ports.clock = &hostPorts_.clock;
    // A runner set from outside takes precedence over the host's own; the window port may be null.
    ports.process = process_ ? process_ : &hostPorts_.process;
    ports.window = window_;
    ports.command = &commandPort_;
    ports.errorText = &hostPorts_.errorText;
    ports.core = &core_;
    ports.trace = &hostPorts_.trace;
    ports.settings = &settings_;
    engines_.setPorts(ports);
    // The binder captures this object, so it must stay at its address as long as the engines can
    // call it.
    engines_.setEngineBinder([this](MacroMachine& engine) { return bindEngine(engine); });
}

bool MacroLibrary::ensureBound() {
    if (tried_) return usable_;
    // Set before binding, so a failed attempt is remembered and later calls return false without
    // searching again.
    tried_ = true;
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    try {
#define QEL_BIND(name, type) module::ProcBinder(core_.name, core, cexpSymbol(#name));
        QEL_MACRO_CORE_TABLE(QEL_BIND)
#undef QEL_BIND
    } catch (const module::MissingEntryPoint&) {
        // Binding may stop halfway through the table; clearing it leaves no mixture of bound and
        // unbound functions.
        core_ = CoreFunctions{};
        return false;
    }
    connectPorts();
    window::installWindowServices();
    usable_ = true;
    return true;
}

bool MacroLibrary::bindEngine(MacroMachine& engine) {
    // Each program sees the section as it is when it starts: an edit takes
    // effect without a restart.
    readSettings();
    EngineFunctions& f = engine.functions();
    const ModuleHandle core = vqbApp().GetVqbDllInstance();
    // Without a core module the machine is accepted with its functions left as they were.
    if (!core) return true;
    try {
        module::ProcBinder(f.CMD_parse, vqbApp().GetVqbGuiDllInstance(), "CMD_parse");
#define QEL_BIND(name, type) module::ProcBinder(f.name, core, #name);
        QEL_MACRO_ENGINE_YB_TABLE(QEL_BIND)
#undef QEL_BIND
    } catch (const module::MissingEntryPoint&) {
        return false;
    }
    // A missing transport function fails only the block services, when a
    // program uses them.
    const ModuleHandle transport = vqbApp().GetParlexDllInstance();
    f.COM_ReceiveBlock = reinterpret_cast<decltype(f.COM_ReceiveBlock)>(module::findEntryPoint(transport, "COM_ReceiveBlock"));
    f.COM_SendBlock = reinterpret_cast<decltype(f.COM_SendBlock)>(module::findEntryPoint(transport, "COM_SendBlock"));
    f.COM_GetLastError =
        reinterpret_cast<decltype(f.COM_GetLastError)>(module::findEntryPoint(transport, "COM_GetLastError"));
    f.COM_Return_data_size =
        reinterpret_cast<decltype(f.COM_Return_data_size)>(module::findEntryPoint(transport, "COM_Return_data_size"));
    // The blocks go past the core's commands, which must still know the
    // answers they owe, or a later command would read one as its own.
    f.QEL_RawBlockSent =
        reinterpret_cast<decltype(f.QEL_RawBlockSent)>(module::findEntryPoint(core, "QEL_RawBlockSent"));
    f.QEL_RawBlockTaken =
        reinterpret_cast<decltype(f.QEL_RawBlockTaken)>(module::findEntryPoint(core, "QEL_RawBlockTaken"));
    return true;
}

void MacroLibrary::setWindowHandOff(WindowHandOff* window) {
    // The engines received a set of pointers, so a change after binding needs a new connection.
    // Before binding it is enough to store the pointer, as ensureBound connects later.
    window_ = window;
    if (usable_) connectPorts();
}

void MacroLibrary::setProcessRunner(ProcessRunner* runner) {
    process_ = runner;
    if (usable_) connectPorts();
}

void MacroLibrary::reset() {
    // Clearing both flags makes the next ensureBound search again. The settings and any ports put
    // in place by the setters are kept.
    tried_ = false;
    usable_ = false;
    core_ = CoreFunctions{};
    hostPorts_.trace.reset();
}

MacroLibrary& macroLibrary() {
    static MacroLibrary library;
    return library;
}

}  // namespace qel::macro
