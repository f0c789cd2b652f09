// Ports that record what an engine does and answer it as a test says, and a
// machine loaded from builder bytes.
#pragma once

#include "addins/macro/engine/macro_machine.h"
#include "module_builder.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::test::macro {

using qel::macro::MacroMachine;

class RecordingPorts : public qel::macro::ScriptPort,
                       public qel::macro::StopPoll,
                       public qel::macro::HostPort,
                       public qel::macro::ClockPort {
public:
    RecordingPorts();

    // ScriptPort: what was shown (while echo was on), and lines to give.
    void puts(std::string_view text) override;
    void echoOn() override { echo = true; }
    void echoOff() override { echo = false; }
    std::optional<std::string> gets() override;
    std::string output;
    bool echo = true;
    std::deque<std::string> input;

    // StopPoll: pressed from the given poll on (0 never).
    bool stopPressed() override;
    std::function<void()> onPoll;  // runs at every poll, as pumped messages would
    int polls = 0;
    int pressFromPoll = 0;

    // HostPort.
    void setError(std::int32_t number) override { errors.push_back(number); }
    void setError(std::int32_t number, std::uint32_t) override { errors.push_back(number); }
    void setError(std::int32_t number, const char*) override { errors.push_back(number); }
    std::uint32_t currentError() override { return errors.empty() ? 0 : std::uint32_t(errors.back()); }
    void showError() override { ++shown; }
    bool targetRunning(bool) override { return running > 0 && running--; }
    std::vector<std::int32_t> errors;
    int shown = 0;
    int running = 0;

    // ClockPort: time moves only when told, or by pauses.
    std::uint32_t tickCount() override { return tick; }
    qel::macro::LocalTime now() override { return time; }
    void pause(std::uint32_t milliseconds) override { tick += milliseconds; }
    std::uint32_t tick = 0;
    qel::macro::LocalTime time{2026, 12, 1, 14, 23, 30, 15, 250};

    qel::macro::EnginePorts ports;
    qel::macro::EngineSettings settings;
};

// A machine with the recording ports; parameters as the loader takes them.
std::unique_ptr<MacroMachine> loadMachine(RecordingPorts& ports, const Bytes& module,
                                          std::vector<std::string> parameters = {"test"},
                                          const std::string& path = "/tmp/test.p");

// Runs a program of the assembler until it ends, stops or waits.
std::unique_ptr<MacroMachine> runProgram(RecordingPorts& ports, const Assembler& code,
                                         std::vector<std::string> parameters = {"test"});

}  // namespace qel::test::macro
