// What every service does with the program: its arguments from the stack,
// texts and words read from and written to program memory, a failure
// recorded in the program's error variable.
#pragma once

#include "addins/macro/engine/macro_machine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::macro {

// Texts read from and written to a program: at most this many characters.
inline constexpr std::size_t kServiceTextLimit = 1024;

inline constexpr std::int32_t kErrorOutOfRange = 6601;
inline constexpr std::int32_t kErrorStartAboveEnd = 6610;
inline constexpr std::int32_t kErrorNotConnected = 16004;
inline constexpr std::int32_t kErrorShortReceive = 16009;
inline constexpr std::int32_t kErrorUnexecutable = 16252;
inline constexpr std::int32_t kErrorWatchHeld = 6403;

class ServiceCall {
public:
    explicit ServiceCall(MacroMachine& machine) : machine_(machine) {}

    std::uint32_t arg(int k) { return machine_.ServiceArgument(k); }
    std::string text(int k, std::size_t limit = kServiceTextLimit) { return machine_.readText(arg(k), limit); }
    void putText(std::uint32_t address, std::string_view text, std::size_t limit = kServiceTextLimit) {
        machine_.writeText(address, text, limit);
    }
    void putWord(std::uint32_t address, std::uint32_t value) { machine_.writeWord(address, value); }
    std::uint32_t word(std::uint32_t address) { return machine_.ReadMemory(address, 4); }
    // `count` bytes or words from program memory (one spare element, so an
    // empty block is a valid pointer); those past a bad address stay 0, and
    // the bad address is reported once.
    std::vector<std::uint8_t> bytes(std::uint32_t address, std::uint32_t count) {
        std::vector<std::uint8_t> out(std::size_t(count) + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            out[i] = static_cast<std::uint8_t>(machine_.ReadMemory(address + i, 1));
            if (!MacroMachine::validAddress(address + i)) break;
        }
        return out;
    }
    std::vector<std::uint32_t> words(std::uint32_t address, std::uint32_t count) {
        std::vector<std::uint32_t> out(std::size_t(count) + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            out[i] = machine_.ReadMemory(address + 4 * i, 4);
            if (!MacroMachine::validAddress(address + 4 * i + 3)) break;
        }
        return out;
    }

    // 1 for a successful call; else the core's error recorded and 0.
    std::uint32_t rec(int ok) {
        if (ok) return 1;
        machine_.RecordServiceError();
        return 0;
    }
    // Sets the current error and records it; 0.
    std::uint32_t fail(std::int32_t number) {
        if (host()) host()->setError(number);
        machine_.recordError(static_cast<std::uint32_t>(number));
        return 0;
    }

    const CoreFunctions& core() const { return *machine_.ports().core; }
    EngineFunctions& engine() { return machine_.functions(); }
    HostPort* host() const { return machine_.ports().host; }
    ScriptPort* script() const { return machine_.ports().script; }
    MacroMachine& machine() { return machine_; }

private:
    MacroMachine& machine_;
};

// A primitive the engine could not bind fails the service, as the core fails
// what it does not support, instead of being called through a null pointer.
template <class F>
bool bound(ServiceCall& call, F function) {
    if (function) return true;
    call.fail(kErrorUnexecutable);
    return false;
}

}  // namespace qel::macro
