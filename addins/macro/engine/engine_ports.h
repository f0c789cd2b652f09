// What a macro engine needs from the program around it, as small interfaces,
// so the machine, the loader and the services run the same in the desktop
// program, in the headless session, in tests and under the fuzzer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::macro {

class MacroMachine;
struct CoreFunctions;
struct TraceFunctions;

// The script window's output, echo and input line.
class ScriptPort {
public:
    virtual ~ScriptPort() = default;
    // Appended to the output while echo is on.
    virtual void puts(std::string_view text) = 0;
    virtual void echoOn() = 0;
    virtual void echoOff() = 0;
    // The next input line (a running script's, else the person's); nothing
    // when there is none.
    virtual std::optional<std::string> gets() = 0;
};

// The user's stop button. Asking pumps the application's messages.
class StopPoll {
public:
    virtual ~StopPoll() = default;
    virtual bool stopPressed() = 0;
    // A run of a program begins and ends: the host offers a way to stop it
    // meanwhile, also where no script window is open.
    virtual void runStarted() {}
    virtual void runEnded() {}
};

// The host's error state and run state.
class HostPort {
public:
    virtual ~HostPort() = default;
    virtual void setError(std::int32_t number) = 0;
    // With the value or text its message shows.
    virtual void setError(std::int32_t number, std::uint32_t value) = 0;
    virtual void setError(std::int32_t number, const char* text) = 0;
    virtual std::uint32_t currentError() = 0;
    // Shows the current error where errors go now.
    virtual void showError() = 0;
    // True while the target runs; `force` asks the target instead of a cache.
    virtual bool targetRunning(bool force) = 0;
};

// A host that drops errors and never runs a target, for engines without a
// host program (the benchmark, the fuzzer).
class SilentHost : public HostPort {
public:
    void setError(std::int32_t) override {}
    void setError(std::int32_t, std::uint32_t) override {}
    void setError(std::int32_t, const char*) override {}
    std::uint32_t currentError() override { return 0; }
    void showError() override {}
    bool targetRunning(bool) override { return false; }
};

// Time as the services hand it to programs.
struct LocalTime {
    int year = 0, month = 0, weekDay = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class ClockPort {
public:
    virtual ~ClockPort() = default;
    // Milliseconds since the system started; wraps at 2^32.
    virtual std::uint32_t tickCount() = 0;
    virtual LocalTime now() = 0;
    // Lets the time pass without busy spinning (a short, bounded wait).
    virtual void pause(std::uint32_t milliseconds) = 0;
};

// Runs one program without a shell and waits for it, keeping the user
// interface alive. The result is the exit status, or nothing when the
// program could not be started or was stopped.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    struct Request {
        std::vector<std::string> argv;
        std::function<void(std::string_view)> output;  // what the program prints
        std::function<bool()> stopRequested;           // polled while it runs
    };
    virtual std::optional<int> run(const Request& request) = 0;
};

// The custom window that takes an engine waiting for window messages.
class WindowHandOff {
public:
    virtual ~WindowHandOff() = default;
    // 1 when a window took the engine; 0 with the error number to report.
    struct Result {
        int created = 0;
        std::int32_t error = 0;
    };
    virtual Result createWindow(MacroMachine& engine) = 0;
};

// The command language, for the command-line service.
class CommandPort {
public:
    virtual ~CommandPort() = default;
    // False when no script window is open.
    virtual bool scriptWindowOpen() = 0;
    // Runs one line as typed in the script window, in the restricted mode
    // that limits what a program may reach; the command's result.
    virtual int runLine(const std::string& line, const std::vector<std::string>& fileRoots) = 0;
};

// The error-message table.
class ErrorTextPort {
public:
    virtual ~ErrorTextPort() = default;
    // The English or Japanese text of a number; nothing without a row.
    virtual std::optional<std::string> text(std::uint32_t number, bool english) = 0;
};

// The trace and coverage functions, bound on the first use in the process;
// a name that could not be bound stays null.
class TracePort {
public:
    virtual ~TracePort() = default;
    virtual const TraceFunctions& functions() = 0;
};

// Settings of the engine's section in the initialisation file.
struct EngineSettings {
    // Folders (besides the module's own and the start folder) whose files
    // programs may open.
    std::vector<std::string> fileRoots;
    // First words of the commands the system service may run.
    std::vector<std::string> systemCommands;
    std::string startFolder;
};

struct EnginePorts {
    ScriptPort* script = nullptr;
    StopPoll* stop = nullptr;
    HostPort* host = nullptr;
    ClockPort* clock = nullptr;
    ProcessRunner* process = nullptr;
    WindowHandOff* window = nullptr;
    CommandPort* command = nullptr;
    ErrorTextPort* errorText = nullptr;
    const CoreFunctions* core = nullptr;   // null: no debugger services
    TracePort* trace = nullptr;
    const EngineSettings* settings = nullptr;
};

}  // namespace qel::macro
