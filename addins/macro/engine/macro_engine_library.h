// The library's engines and what they share: creating an engine for each
// program, running it, handing a waiting program to a custom window,
// releasing it once no run of it is on the stack, and the count of macro
// commands that ran.
//
// An engine is shared: the library holds every live one, and whoever calls
// into an engine holds it too for as long as the call lasts. A handler may
// end its program, close its window or be stopped anywhere down the stack;
// a released engine leaves the library's list at once (or when its outermost
// run returns), and its memory goes with the last holder, never under a
// caller.
#pragma once

#include "addins/macro/engine/macro_machine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::macro {

inline constexpr std::size_t kMaxLiveEngines = 32;
inline constexpr std::uint32_t kCustomWindowId = 40623;

inline constexpr std::int32_t kErrorNestTooDeep = 2410;
inline constexpr std::int32_t kErrorNotSupported = 2610;
inline constexpr std::int32_t kErrorCancelled = 6800;
inline constexpr std::int32_t kErrorTooManyWindows = 200;
inline constexpr std::int32_t kErrorCannotCreateWindow = 201;

class MacroEngineLibrary {
public:
    // Binds an engine's own functions; false when one is missing (the
    // binder has reported it) and the engine must not be made.
    using EngineBinder = std::function<bool(MacroMachine&)>;

    void setPorts(const EnginePorts& ports) { ports_ = ports; }
    const EnginePorts& ports() const { return ports_; }
    void setEngineBinder(EngineBinder binder) { binder_ = std::move(binder); }

    // A new engine, or null (too many live, or its binding failed) with
    // the error set.
    std::shared_ptr<MacroMachine> createEngine();
    // Releases now, or once the outermost run of it has returned.
    void release(MacroMachine* engine);
    bool alive(const MacroMachine* engine) const;
    // The live engine at the address, held for the caller; null when it was
    // released.
    std::shared_ptr<MacroMachine> hold(const MacroMachine* engine) const;
    std::size_t liveEngines() const { return engines_.size(); }

    int loadMacroCommand(const char* path, int argc, char** argv);
    void loadMacroFile(const char* path);
    // 1 when a window took the engine; else the engine is released and the
    // error that says why is set.
    int handOffToWindow(const std::shared_ptr<MacroMachine>& engine);
    // A window message for the program of an engine the window holds.
    int deliverMessage(MacroMachine* engine, std::uint32_t code);

    // The engine the next custom window takes while it is created.
    std::shared_ptr<MacroMachine> PendingWindowEngine;
    std::uint32_t GetRunCount() const { return runCount_; }
    void SetRunCount(std::uint32_t value) { runCount_ = value; }
    void IncrementRunCount() { ++runCount_; }

private:
    void setError(std::int32_t number);
    void echoOn();
    // Where the engine is in the list; the list's size when it is not.
    std::size_t indexOf(const MacroMachine* engine) const;

    EnginePorts ports_;
    EngineBinder binder_;
    std::vector<std::shared_ptr<MacroMachine>> engines_;
    std::uint32_t runCount_ = 0;
};

// Slot 0 of a macro command: the file name after the last "/" or "\"
// without its last two characters (the ".p").
std::string commandName(const std::string& path);

}  // namespace qel::macro
