// Any bytes as a macro module: loaded, run under a bound on its steps with
// ports that answer nothing outside, and handed a few window messages when
// it waits for them. The loader and the machine must refuse or run every
// input without reading or writing outside their buffers, and always end.
#include "addins/macro/engine/macro_machine.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace qel::macro;

// Output is dropped; input lines never come.
class QuietScript : public ScriptPort {
public:
    void puts(std::string_view) override {}
    void echoOn() override {}
    void echoOff() override {}
    std::optional<std::string> gets() override { return std::nullopt; }
};

// The stop button is pressed after a few looks, so every run ends.
class StopSoon : public StopPoll {
public:
    bool stopPressed() override { return ++polls_ > 3; }
    void rearm() { polls_ = 0; }

private:
    int polls_ = 0;
};

// A second passes at every look, so the slow poll of a program that turned
// polling off comes at once.
class FastClock : public ClockPort {
public:
    std::uint32_t tickCount() override { return tick_ += 1000; }
    LocalTime now() override { return {}; }
    void pause(std::uint32_t) override {}

private:
    std::uint32_t tick_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietScript script;
    static StopSoon stop;
    static SilentHost host;
    static FastClock clock;
    static const EngineSettings settings{};
    EnginePorts ports;
    ports.script = &script;
    ports.stop = &stop;
    ports.host = &host;
    ports.clock = &clock;
    ports.settings = &settings;

    stop.rearm();
    MacroMachine machine(ports);
    machine.setParameters(2, {"fuzz", "argument"});
    if (!machine.LoadModuleBytes({data, size}, "/nonexistent/fuzz.p")) return 0;
    machine.Run(1);
    // A few window messages with codes taken from the input's last bytes.
    for (std::size_t i = 0; i < 4 && i < size && machine.IsWindowMode() && machine.IsLive(); ++i) {
        stop.rearm();
        const std::uint32_t pre = machine.GetMsgBlockPreAddress();
        if (pre) machine.WriteMemory(pre, data[size - 1 - i], 4);
        machine.DeliverMessage(data[size - 1 - i] % 20);
    }
    return 0;
}
