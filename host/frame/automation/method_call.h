// One automation call while it runs: its arguments by parameter position,
// what it hands back, and the way back to the server that received it.
#pragma once

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/automation_value.h"
#include "platform/module/proc_binder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::automation {

class AutomationObject;

// What a call may ask of the server that received it.
class CallContext {
public:
    virtual ~CallContext() = default;
    // Lets window messages and other clients' calls through while a call
    // waits for the target. Where too many calls wait already, this and
    // whenCallerLeaves() throw instead, before the call has waited or
    // started a run, and the server refuses the call.
    virtual void pump() = 0;
    // False once the client that made the call has gone.
    virtual bool callerConnected() const = 0;
    // What ends the call should its client leave while it runs: a call that
    // nobody waits for any more must not run on for ever. Run once, between
    // two passes of the message pump, as a click on STOP would be.
    virtual void whenCallerLeaves(std::function<void()> end) = 0;
};

using Outputs = std::vector<std::pair<std::string, Value>>;

class MethodCall {
public:
    // `arguments` holds a value for every parameter (outputs hold 0).
    MethodCall(AutomationObject& object, const MethodRow& row, std::vector<Value> arguments, CallContext& context)
        : object(object), row(row), context(context), arguments_(std::move(arguments)) {}

    std::int32_t integer(std::size_t param) const;
    const std::string& text(std::size_t param) const;
    const std::vector<std::int32_t>& integers(std::size_t param) const;
    const std::string& bytes(std::size_t param) const;

    // Hands a value back under the parameter's name; a later write replaces it.
    void set(std::size_t param, Value value);
    // Stores the called function's result in ret and gives the method's result.
    std::int32_t ret(std::int32_t result);
    // Sets the host's error state and gives S_FALSE, ret left as it was.
    std::int32_t refuse(std::int32_t error);

    Outputs takeOutputs() { return std::move(outputs_); }

    AutomationObject& object;
    const MethodRow& row;
    CallContext& context;

private:
    std::vector<Value> arguments_;
    Outputs outputs_;
};

// Looks one entry point up at the moment of the call, nothing cached: the
// binder reports a missing name and throws.
template <class F>
F bindNow(ModuleHandle module, const char* name) {
    F function = nullptr;
    module::ProcBinder(function, module, name);
    return function;
}

#define QEL_AUTOMATION_BIND(module, name) ::qel::host::automation::bindNow<decltype(&::name)>(module, #name)

// The limits callers must keep to; beyond them a method refuses with 6605
// instead of cutting or overrunning a buffer (memory arrays: their limit in
// argument_ranges.h).
inline constexpr std::size_t kTextLimit = 255;
inline constexpr std::size_t kLineTextLimit = 254;  // Puts and Cmd_parse append a line feed
inline constexpr std::size_t kScopeTextLimit = 8191;
inline constexpr std::size_t kBlockLimit = 8192;
inline constexpr std::int32_t kRamMonitorLimit = 4096;
inline constexpr std::int32_t kCoverageByteLimit = 4096;

inline constexpr std::int32_t kErrOutOfRange = 6605;
inline constexpr std::int32_t kErrBitOutOfRange = 1603;
inline constexpr std::int32_t kErrCannotOpenTarget = 1551;

}  // namespace qel::host::automation
