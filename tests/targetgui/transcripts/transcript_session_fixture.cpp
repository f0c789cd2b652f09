/*
 * Builds a complete command-language session inside the test process and takes it down again.
 * Starting it makes a private working folder, compiles or obtains a program, records its symbol
 * addresses, opens four libraries, wires their events together, connects to a simulator process
 * and loads the program. Scripts then run through a console whose listener gathers text in one
 * buffer, which each run clears first and hands over at the end. The symbol table links scripts to
 * the build: placeholders become addresses on the way in, and addresses become placeholders when
 * transcripts are rewritten.
 */
#include "transcript_session.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_output.h"
#include "platform/ui/ui_services.h"
#include "platform/window/message_pump.h"
#include "targetgui/command/core_binding_tables.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace qel::test {
namespace {

// The registered window passes on only messages with this id; their lParam is the argument given
// to CMD_Happen.
constexpr win::MessageId kTargetEvent = 0x501;

// True only for exit status zero. The text goes through a shell, which is why callers put paths in
// single quotes.
bool runShell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The search resumes after the inserted text, so a replacement containing the searched text cannot
// loop: "a" to "aa" turns "aba" into "aabaa". An empty search text would match everywhere, hence
// the early return.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Nothing checks F against the library's function, so it must match the real signature. An absent
// name gives null, which is how start detects the optional engine hook.
template <class F>
F entry(void* library, const char* name) {
    return reinterpret_cast<F>(::dlsym(library, name));
}

}  // namespace

// A file that cannot be opened reads as empty text.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A library that cannot be opened is reported by its own path. Each table row expands to one test,
// and the first absent name sticks. The look-up also covers the library's dependencies, so a name
// they export counts as present.
std::string TranscriptSession::missingName(const std::string& corePath) {
    void* const core = ::dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core) return corePath;
    std::string missing;
#define QEL_FIND(member, type, symbol) \
    if (missing.empty() && !::dlsym(core, symbol)) missing = symbol;
    QEL_GUI_FIRST_BINDING_TABLE(QEL_FIND)
    QEL_GUI_SECOND_BINDING_TABLE(QEL_FIND)
#undef QEL_FIND
    return missing;
}

void* TranscriptSession::coreEntry(const char* name) const { return ::dlsym(core_, name); }

// Both routes must leave prog.elf in the working folder. Only a failed build sets lacksCompiler_;
// a failing nm does not, so that remains a real failure.
bool TranscriptSession::compileProgram(std::string& why) {
    const auto elf = folder_ / "prog.elf";
    if (buildProgram) {
        if (!buildProgram(folder_)) {
            why = "gcc -m32 is not usable here";
            lacksCompiler_ = true;
            return false;
        }
        return readSymbols(elf, why);
    }
    const auto source = folder_ / "prog.c";
    // The temporary stream closes at the end of this statement, so the source is complete on disk
    // before gcc reads it.
    std::ofstream(source) << "int counter;\n"
                             "unsigned char table[8];\n"
                             "static int twice(int v) { return v * 2; }\n"
                             "int main(void) {\n"
                             "    for (int i = 0; i < 2; i++) counter += twice(i);\n"
                             "    return counter;\n"
                             "}\n";
    // Code and zero-initialised data are placed at fixed low addresses, which fit the six digits
    // readSymbols writes. Without the standard libraries, no 32-bit C library is needed.
    if (!runShell("gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-Ttext=0x10000 "
                  "-Wl,-Tbss=0x20000 -Wl,--build-id=none '" + source.string() + "' -o '" + elf.string() +
                  "' 2>/dev/null")) {
        why = "gcc -m32 is not usable here";
        lacksCompiler_ = true;
        return false;
    }
    return readSymbols(elf, why);
}

bool TranscriptSession::readSymbols(const std::filesystem::path& elf, std::string& why) {
    const auto symbols = folder_ / "prog.sym";
    if (!runShell("nm '" + elf.string() + "' > '" + symbols.string() + "'")) {
        why = "nm is not usable here";
        return false;
    }
    std::istringstream lines(readText(symbols));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string value, kind, name;
        // Undefined symbols have no value column, so nm gives two fields instead of three and the
        // line is skipped.
        if (!(fields >> value >> kind >> name)) continue;
        char text[16];
        // The value 00020000 becomes "020000": upper case, padded to at least six digits.
        std::snprintf(text, sizeof text, "%06lX", std::stoul(value, nullptr, 16));
        symbols_[name] = text;
    }
    return true;
}

bool TranscriptSession::start(const std::string& corePath, std::string& why) {
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    // The process id separates concurrent test processes, and the counter separates sessions
    // within one.
    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("qelvar_transcript_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(folder_);
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    if (!compileProgram(why)) return false;

    // The reason is taken as each fails: a later open that succeeds clears it.
    const auto open = [&why](const char* path) {
        void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // Only the first failure is kept, since a later one may merely follow from it.
        if (!library && why.empty()) {
            const char* error = ::dlerror();
            why = error ? error : std::string("cannot open ") + path;
        }
        return library;
    };
    why.clear();
    core_ = open(corePath.c_str());
    gui_ = open(QELVAR_LIB_DIR "/libqelvargui.so");
    transport_ = open(QELVAR_LIB_DIR "/libparlex.so");
    engine_ = open(enginePath.empty() ? QEL_TEST_MACRO_ENGINE : enginePath.c_str());
    if (!core_ || !gui_ || !transport_ || !engine_) return false;
    // An engine without this hook is used as it is.
    if (auto use = entry<void (*)(int (*)(char*))>(engine_, "testEngineUseParse"))
        use(entry<int (*)(char*)>(gui_, "CMD_parse"));

    const auto settings = folder_ / "qelvar.ini";
    std::ofstream(settings) << "[OTHER]\nSTOPEMULATOR=1\n";
    entry<const char* (*)(const char*)>(core_, "ENV_SetInitFile")(settings.c_str());
    if (entry<std::int32_t (*)(void*)>(core_, "ENV_SetParlexInstance")(transport_) != 1) {
        why = "the transport library lacks an entry point";
        return false;
    }
    vqbApp().SetModules(core_, gui_, transport_, engine_);
    vqbApp().SetProfileFile(settings);
    vqbApp().SetQuitFlag(0);
    ERR_Init();

    // Core events reach the command language, last of their receivers.
    auto happen = entry<int (*)(std::int32_t)>(gui_, "CMD_Happen");
    // The registration is kept in frame_ because the core holds its handle until the destructor
    // withdraws it.
    frame_ = win::windowRegistry().registerWindow([happen](const win::WindowMessage& m) {
        if (m.id == kTargetEvent) {
            happen(static_cast<std::int32_t>(m.lParam));
        }
        return win::LResult{0};
    });
    entry<WindowHandle (*)(WindowHandle)>(core_, "EVT_SetHWND")(frame_->handle());
    entry<std::int32_t (*)(std::int32_t)>(core_, "EVT_RequestMode")(1);

    // The expression front end starts before the command language, as at
    // the desktop program's start-up.
    entry<void (*)()>(core_, "EXP_Init")();
    if (entry<int (*)()>(gui_, "CMD_Init")() != 1) {
        why = "CMD_Init failed";
        return false;
    }
    // The default radix lives in the core, which stays loaded from one
    // session of the process to the next.
    entry<std::int32_t (*)(std::int32_t)>(core_, "EXP_Change_RADIX")(16);

    sim_ = SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!sim_) return false;
    const auto port = sim_->tcpPort();
    if (!port) {
        why = "qelvarsim printed: " + sim_->firstLine();
        return false;
    }
    std::string host = "127.0.0.1";
    std::string portText = std::to_string(*port);
    // The calls run left to right and stop at the first that does not return 1.
    if (entry<int (*)(const char*, std::int32_t, std::int32_t)>(core_, "IN1_SetEnv")("MONTIVO", 5, 0) != 1 ||
        entry<int (*)(std::int32_t, char*, char*)>(core_, "IN1_Init")(282, host.data(), portText.data()) != 1 ||
        entry<int (*)()>(core_, "IN1_init_inter")() != 1) {
        why = "the simulated target could not be connected";
        return false;
    }
    // Set only after all three calls succeed, so the destructor disconnects only a link that was
    // made.
    connected_ = true;

    const std::string elf = (folder_ / "prog.elf").string();
    using Load = std::int32_t (*)(const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                                  const std::uint32_t*, std::int32_t, const char*, const char*);
    if (entry<std::int32_t (*)()>(core_, "LOAD_Init")() != 1 ||
        entry<Load>(core_, "LOAD_File")(elf.c_str(), "", 4, 3, 15, nullptr, 0, "", "Qelvar") != 1) {
        why = "the program could not be loaded";
        return false;
    }
    // Messages queued by now are handled before the console exists, not during the first script.
    win::messagePump().pumpPending();

    console_ = std::make_unique<host::ScriptConsole>(host::scriptInterpreter());
    console_->setListener([this](std::string_view text) { output_.append(text); });
    return true;
}

// Also cleans up after a start that failed partway, so each step allows for missing pieces. The
// console goes first, the link closes while the simulator still runs, and the core drops the
// window handle before the window goes.
TranscriptSession::~TranscriptSession() {
    console_.reset();
    if (connected_) entry<int (*)()>(core_, "IN1_Dis_Connect")();
    sim_.reset();
    if (core_) entry<WindowHandle (*)(WindowHandle)>(core_, "EVT_SetHWND")(nullptr);
    frame_.reset();
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    ui::installUiServices(nullptr);
    // Leaves the working folder before it is deleted.
    if (!previousFolder_.empty()) std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

// Needs a started session, since the symbols and the folder come from start.
void TranscriptSession::provide(const std::filesystem::path& source) {
    std::ofstream(folder_ / source.filename()) << fill(readText(source));
}

// If the script cannot be opened, the result is whatever the console printed while trying.
std::string TranscriptSession::runScript(const std::string& name) {
    output_.clear();
    if (console_->open(name) == 1) console_->run();
    return std::exchange(output_, {});
}

std::string TranscriptSession::type(const std::string& line) {
    output_.clear();
    console_->execute(line);
    return std::exchange(output_, {});
}

// Names not in the symbol table stay as written.
std::string TranscriptSession::fill(std::string text) const {
    for (const auto& [name, value] : symbols_) replaceAll(text, "${" + name + "}", value);
    replaceAll(text, "${folder}", folder_.string());
    return text;
}

// The folder is replaced first, so address digits inside its path cannot break the match. Only
// symbols the script mentions are restored, as other numbers may equal an address; if two of them
// share one, the alphabetically first name wins.
std::string TranscriptSession::unfill(std::string text, const std::string& usedIn) const {
    replaceAll(text, folder_.string(), "${folder}");
    for (const auto& [name, value] : symbols_) {
        if (usedIn.find("${" + name + "}") != std::string::npos) replaceAll(text, value, "${" + name + "}");
    }
    return text;
}

}  // namespace qel::test
