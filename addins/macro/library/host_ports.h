// The engine's ports as the host program answers them: the script window's
// functions, the host's error and run state, the system clock, programs
// started without a shell, the command language and the error table.
#pragma once

#include "addins/macro/engine/core_functions.h"
#include "addins/macro/engine/engine_ports.h"

namespace qel::macro {

class ScriptWindowPort : public ScriptPort {
public:
    void puts(std::string_view text) override;
    void echoOn() override;
    void echoOff() override;
    std::optional<std::string> gets() override;
};

// The script window's stop button, or the host's Stop command where no
// script window takes part (a custom window's handler, a resumed program).
class ScriptStopPoll : public StopPoll {
public:
    bool stopPressed() override;
    void runStarted() override;
    void runEnded() override;
};

class FrameHostPort : public HostPort {
public:
    explicit FrameHostPort(const CoreFunctions& core) : core_(core) {}
    void setError(std::int32_t number) override;
    void setError(std::int32_t number, std::uint32_t value) override;
    void setError(std::int32_t number, const char* text) override;
    std::uint32_t currentError() override;
    void showError() override;
    bool targetRunning(bool force) override;

private:
    const CoreFunctions& core_;
};

class SystemClock : public ClockPort {
public:
    std::uint32_t tickCount() override;
    LocalTime now() override;
    void pause(std::uint32_t milliseconds) override;
};

// posix_spawn without a shell: standard input from /dev/null, output and
// errors gathered from a pipe, no other descriptor inherited, a process
// group of its own that a stop ends whole.
class SpawnedProcessRunner : public ProcessRunner {
public:
    std::optional<int> run(const Request& request) override;
};

class GuiCommandPort : public CommandPort {
public:
    explicit GuiCommandPort(const EngineSettings& settings) : settings_(settings) {}
    bool scriptWindowOpen() override;
    int runLine(const std::string& line, const std::vector<std::string>& fileRoots) override;

private:
    const EngineSettings& settings_;
};

class GuiErrorTextPort : public ErrorTextPort {
public:
    std::optional<std::string> text(std::uint32_t number, bool english) override;
};

class CoreTracePort : public TracePort {
public:
    const TraceFunctions& functions() override;
    void reset();

private:
    bool TraceBindingDone = false;
    TraceFunctions functions_;
};

struct HostPorts {
    explicit HostPorts(const CoreFunctions& core) : host(core) {}
    ScriptWindowPort script;
    ScriptStopPoll stop;
    FrameHostPort host;
    SystemClock clock;
    SpawnedProcessRunner process;
    GuiErrorTextPort errorText;
    CoreTracePort trace;
};

}  // namespace qel::macro
