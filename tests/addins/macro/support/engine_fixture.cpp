/*
 * Answers the engine's port calls from plain fields that a test sets and reads, and builds
 * machines wired to those ports, either loaded only or loaded and run.
 */
#include "engine_fixture.h"

namespace qel::test::macro {

// The ports point back into this object, so a copy would still refer to the original, which must
// outlive its machines.
RecordingPorts::RecordingPorts() {
    ports.script = this;
    ports.stop = this;
    ports.host = this;
    ports.clock = this;
    ports.settings = &settings;
}

void RecordingPorts::puts(std::string_view text) {
    if (echo) output.append(text);
}

std::optional<std::string> RecordingPorts::gets() {
    if (input.empty()) return std::nullopt;
    std::string line = input.front();
    input.pop_front();
    return line;
}

bool RecordingPorts::stopPressed() {
    ++polls;
    // Runs after the count, so the hook sees this poll's number and can still press from it. With
    // pressFromPoll 3, polls 1 and 2 answer false and later ones true.
    if (onPoll) onPoll();
    return pressFromPoll > 0 && polls >= pressFromPoll;
}

std::unique_ptr<MacroMachine> loadMachine(RecordingPorts& ports, const Bytes& module,
                                          std::vector<std::string> parameters, const std::string& path) {
    auto machine = std::make_unique<MacroMachine>(ports.ports);
    // Taken before the move, which may empty the vector.
    const int count = int(parameters.size());
    machine->setParameters(count, std::move(parameters));
    machine->LoadModuleBytes(module, path);
    return machine;
}

std::unique_ptr<MacroMachine> runProgram(RecordingPorts& ports, const Assembler& code,
                                         std::vector<std::string> parameters) {
    auto machine = loadMachine(ports, ModuleBuilder().loadAddress(code.origin()).image(code.bytes()).build(),
                               std::move(parameters));
    // A module that fails to load comes back without being run.
    if (machine->state().Loaded) machine->Run(1);
    return machine;
}

}  // namespace qel::test::macro
