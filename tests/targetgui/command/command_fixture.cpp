/*
 * Gives each command test a fresh environment: its own folder and settings file, function pointers
 * bound from the core library, a recording UI and a console whose text is gathered in a string.
 * SetUp must bind the pointers before its first call through core(), and TearDown undoes the
 * process-wide settings. The libraries are opened once and kept, so state that outlasts a test,
 * such as the radix, has to be put back explicitly.
 */
#include "command_fixture.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_output.h"
#include "platform/module/module.h"
#include "platform/ui/ui_services.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "tests/support/loaded_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qel::test {
namespace {

using targetgui::core;

// Stand-ins for the expression front end while the core lacks it: plain
// numbers in the radix given, or the default radix for 0.
std::int32_t standInRadix = 16;

// strtoul stops at the first character it cannot use, so anything left over means the text is no
// plain number; empty text needs its own check. With radix 0 and the default at 16, "10" gives 16.
// On failure value is not written.
int standInEval(const char* text, int radix, int, std::uint32_t* value) {
    char* end = nullptr;
    const int base = radix ? radix : standInRadix;
    const unsigned long number = std::strtoul(text, &end, base);
    if (!*text || *end) {
        core().ERR_SetErrstr(0, text);
        // The front end's "not an expression" error.
        using SetError = void (*)(std::uint32_t);
        reinterpret_cast<SetError>(module::findEntryPoint(coreLibrary(), "ERR_SetErrID"))(26004);
        return 0;
    }
    *value = static_cast<std::uint32_t>(number);
    return 1;
}

// Passing 0 reads the default without changing it.
std::int32_t standInChangeRadix(std::int32_t radix) {
    if (radix) standInRadix = radix;
    return standInRadix;
}

void standInClearUpDown() {}

}  // namespace

// Binds every slot the core exports, without the binder's report.
void CommandTest::bindCoreFunctions() {
    auto& functions = core();
    functions = {};
#define QEL_TEST_BIND(member, type, symbol) \
    functions.member = reinterpret_cast<type>(module::findEntryPoint(coreLibrary(), symbol));
    QEL_GUI_FIRST_BINDING_TABLE(QEL_TEST_BIND)
    QEL_GUI_SECOND_BINDING_TABLE(QEL_TEST_BIND)
#undef QEL_TEST_BIND
    if (!functions.EXP_Eval) functions.EXP_Eval = standInEval;
    if (!functions.EXP_Change_RADIX) functions.EXP_Change_RADIX = standInChangeRadix;
    if (!functions.CEXP_Clear_UpDown_Addr) functions.CEXP_Clear_UpDown_Addr = standInClearUpDown;
}

void* coreLibrary() {
    // The object is not deleted, so function pointers bound from the library stay valid until the
    // process ends.
    static LoadedLibrary* const library = new LoadedLibrary("libqelvardll.so");
    return library->get();
}

void* thisProgram() {
    static void* const self = ::dlopen(nullptr, RTLD_NOW);
    return self;
}

void* macroEngine() {
    static void* const engine = ::dlopen(QEL_TEST_MACRO_ENGINE, RTLD_NOW | RTLD_LOCAL);
    return engine;
}

void CommandTest::SetUp() {
    ASSERT_TRUE(coreLibrary()) << "libqelvardll.so could not be opened";
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);

    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("qelvar_cmd_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(folder_);
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    ini_ = folder_ / "qelvar.ini";
    std::ofstream(ini_) << "[OTHER]\n";
    using SetInitFile = const char* (*)(const char*);
    reinterpret_cast<SetInitFile>(module::findEntryPoint(coreLibrary(), "ENV_SetInitFile"))(
        ini_.c_str());

    vqbApp().SetModules(coreLibrary(), thisProgram(), nullptr, nullptr);
    vqbApp().SetProfileFile(ini_);
    vqbApp().SetQuitFlag(0);
    vqbApp().SetMainWindow(nullptr);
    targetgui::commandLanguage().reset();
    bindCoreFunctions();
    // This call goes through a slot bound just above, and it is needed because the radix a
    // previous test chose is still in force.
    core().EXP_Change_RADIX(16);

    console_ = std::make_unique<host::ScriptConsole>(host::scriptInterpreter());
    console_->setListener([this](std::string_view text) { output_.append(text); });
    clearError();
}

// Also runs after a failed SetUp, when the radix slot may still be null. The console goes first
// because its listener points to this object, and the folder is left before it is deleted.
void CommandTest::TearDown() {
    console_.reset();
    if (core().EXP_Change_RADIX) core().EXP_Change_RADIX(16);
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    vqbApp().SetQuitFlag(0);
    ui::installUiServices(nullptr);
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

int CommandTest::run(const std::string& line) {
    std::string copy = line;
    return targetgui::commandLanguage().parse(copy.data());
}

std::uint32_t CommandTest::error() const { return core().ERR_GetErrID(); }

void CommandTest::clearError() {
    using SetError = void (*)(std::uint32_t);
    reinterpret_cast<SetError>(module::findEntryPoint(coreLibrary(), "ERR_SetErrID"))(0);
}

std::string CommandTest::takeOutput() { return std::exchange(output_, {}); }

void CommandTest::withMacroEngine(bool on) {
    ASSERT_TRUE(macroEngine()) << ::dlerror();
    // SetModules takes all four modules together, so the core and this program are passed again
    // when the engine alone changes.
    vqbApp().SetModules(coreLibrary(), thisProgram(), nullptr, on ? macroEngine() : nullptr);
}

}  // namespace qel::test
