// What the script interpreter hands to others: command lines to the command
// language, conditions and assignments to the expression front end.
#pragma once

#include <cstdint>
#include <memory>

namespace qel::host {

class ScriptCommands {
public:
    virtual ~ScriptCommands() = default;
    // Binds the command interpreter anew; called as each script file opens.
    // A library without it leaves through the binder's MissingEntryPoint.
    virtual void bind() = 0;
    // 1 on success; otherwise the callee has set the current error.
    virtual int runCommand(const char* line) = 0;
    virtual int evaluate(const char* condition, std::uint32_t* value) = 0;
    virtual int assign(const char* statement) = 0;
};

// The libraries' own: `CMD_parse` of the target GUI library, `EXP_Eval` and
// `EXP_Eassign` of the core, through the application's module handles.
std::unique_ptr<ScriptCommands> libraryScriptCommands();

}  // namespace qel::host
