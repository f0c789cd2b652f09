/*
 * Forwards script commands, conditions and assignments to functions looked up by name in two
 * loaded modules. The command parser comes from the GUI module and is null until bind() runs, so
 * bind() must precede runCommand(). The expression functions come from the core module and are
 * looked up on use.
 */
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_commands.h"
#include "platform/module/proc_binder.h"

#include <string>

namespace qel::host {
namespace {

class LibraryScriptCommands final : public ScriptCommands {
public:
    void bind() override {
        module::ProcBinder(parse_, vqbApp().GetVqbGuiDllInstance(), "CMD_parse");
    }

    int runCommand(const char* line) override {
        // The command interpreter may write into the line it is given.
        std::string copy(line);
        return parse_(copy.data());
    }

    int evaluate(const char* condition, std::uint32_t* value) override {
        bindExpressions();
        return eval_(condition, 0, 0, value);
    }

    int assign(const char* statement) override {
        bindExpressions();
        return assign_(statement, 0, 0);
    }

private:
    void bindExpressions() {
        const ModuleHandle core = vqbApp().GetVqbDllInstance();
        // A changed module handle forces a new lookup, since pointers into the former module no
        // longer belong to the current core. A pointer that is still null does so too.
        if (core == boundTo_ && eval_ && assign_) return;
        module::ProcBinder(eval_, core, "EXP_Eval");
        module::ProcBinder(assign_, core, "EXP_Eassign");
        boundTo_ = core;
    }

    int (*parse_)(char*) = nullptr;
    int (*eval_)(const char*, int, int, std::uint32_t*) = nullptr;
    int (*assign_)(const char*, int, int) = nullptr;
    ModuleHandle boundTo_ = nullptr;
};

}  // namespace

std::unique_ptr<ScriptCommands> libraryScriptCommands() {
    return std::make_unique<LibraryScriptCommands>();
}

}  // namespace qel::host
