// One macro engine: the virtual machine a macro program runs on (a flat
// memory with a separate heap, seven registers, four flags), the module's
// symbol tables, the message queue of its custom window, its file slots and
// the functions it bound. One per running program or custom window.
#pragma once

#include "addins/macro/engine/core_functions.h"
#include "addins/macro/engine/engine_ports.h"
#include "addins/macro/engine/macro_message_queue.h"
#include "addins/macro/engine/macro_symbols.h"
#include "platform/window/target_turn.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::macro {

inline constexpr std::uint32_t kMemorySize = 0x40000;
inline constexpr std::uint32_t kHeapSize = 16384;
inline constexpr std::uint32_t kHeapBit = 0x80000000;
inline constexpr std::uint32_t kParameterArea = 0x100;
inline constexpr int kMaxParameters = 32;
inline constexpr std::size_t kParameterTextLength = 255;
inline constexpr std::uint32_t kStepsPerPoll = 20000;
inline constexpr std::size_t kFileSlots = 5;
inline constexpr std::size_t kMaxModuleBytes = 16u << 20;
inline constexpr std::size_t kMaxPathLength = 1023;
inline constexpr std::size_t kMaxMessageLength = 1023;
// A program that turned the per-instruction poll off is still looked at
// this often, so the stop button can end any loop.
inline constexpr std::uint32_t kSlowPollMilliseconds = 1000;

enum Reg : int { R0 = 0, R1, R2, R3, R4, R5, R6, FlagWord };
inline constexpr int SP = R4;
inline constexpr int FP = R5;
inline constexpr int PC = R6;

enum Flag : int { FlagZ = 0, FlagC, FlagN, FlagV };

// The machine's state besides memory. The flags are named for what the
// run loop, the services and message delivery test.
struct MacroMachineState {
    std::array<std::uint32_t, 7> registers{};
    std::array<std::uint8_t, 4> flags{};
    std::uint32_t EntryAddress = 0;
    std::uint32_t StepCounter = 0;
    bool StopRequested = false;
    bool Live = false;
    bool Ended = false;
    std::uint32_t ResultWord = 1;
    std::int32_t SmmValue = 0;
    bool Waiting = false;
    bool WindowMode = false;
    bool WindowCreated = false;
    bool HandlerActive = false;
    std::uint32_t HandlerCode = 0;
    const MacroFunctionRecord* HandlerFunction = nullptr;
    bool HandlerReturned = false;
    int RerunOnDelivery = 0;
    std::uint32_t MacroErrAddress = 0;
    std::uint32_t HandleTableAddress = 0;
    std::uint32_t MsgBlockAddress = 0;
    std::uint32_t MsgBlockPreAddress = 0;
    bool Loaded = false;
    bool FormatError = false;
    // Set by a stop (an error or the stop button) and by a division by
    // zero: the command that ran the program did not finish its work.
    bool Cancelled = false;
    // A service's error number when the module has no macro_err global.
    std::uint32_t ErrorSlot = 0;
    // The program switched the delivery of target events off; switched on
    // again when it ends or its engine goes.
    bool EventsOff = false;
};

struct FileCloser {
    void operator()(std::FILE* file) const;
};
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

// Held by a shared pointer wherever a program can run on it, so a run
// outlives a release that one of its handlers brings about.
class MacroMachine : public std::enable_shared_from_this<MacroMachine> {
public:
    explicit MacroMachine(const EnginePorts& ports);
    ~MacroMachine();
    MacroMachine(const MacroMachine&) = delete;
    MacroMachine& operator=(const MacroMachine&) = delete;

    // --- memory ---
    std::uint32_t ReadMemory(std::uint32_t address, int size);
    void WriteMemory(std::uint32_t address, std::uint32_t value, int size);
    void Push(std::uint32_t value);
    std::uint32_t Pop();
    // True when the address lies in memory or heap.
    static bool validAddress(std::uint32_t address);

    // --- run ---
    int ReportMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void RequestStop();
    // After a service call: a STOP the call's work gave back ends the run.
    void EndOnStopGivenBack();
    // A STOP was given below the outermost run under way (the person's, a
    // client's Stop_exe), which the program ends at as at the stop button.
    bool stopGivenFromBelow() const { return stopsFromBelow_ && stopsFromBelow_->given(); }
    void EndProgram();
    void ResetMachine();
    void Step();
    // Steps until the program ends, stops or waits; an exception of a
    // service or port stops it and never leaves.
    int Run(int mode);
    // The stop button, when it is time to look at it.
    void pollStop();
    // Closes every file slot.
    void closeFiles();
    // Switches event delivery on again when the program switched it off.
    void restoreEvents();

    // --- loading ---
    // Parameter slots: slot 0 the program's name or path, then its
    // parameters; each cut to 255 characters.
    void setParameters(int count, std::vector<std::string> slots);
    int LoadModule(const std::string& path);
    // The same from bytes already read (the file's whole content).
    int LoadModuleBytes(std::span<const std::uint8_t> bytes, const std::string& path);
    const MacroFunctionRecord* FindFunction(std::uint32_t address) const { return symbols_.findFunction(address); }
    const std::string& ModulePath() const { return modulePath_; }
    int ParamCount() const { return paramCount_; }

    // --- window messages ---
    int DeliverMessage(std::uint32_t code);
    void EnqueueMessage(std::uint32_t code);
    // At the RET that ends a handler: starts the oldest queued message.
    void takeNextMessage();
    std::uint32_t GetMsgBlockPreAddress() const { return state_.MsgBlockPreAddress; }
    int IsHandlerBusy() const { return state_.WindowMode ? state_.HandlerActive : 0; }
    int IsWindowMode() const { return state_.WindowMode; }
    int IsLive() const { return state_.Live; }
    const MacroMessageQueue& queue() const { return queue_; }

    // --- services ---
    std::uint32_t ServiceArgument(int k);
    // Up to its zero byte or `limit` characters.
    std::string readText(std::uint32_t address, std::size_t limit);
    // The text and its zero, at most `limit` bytes in all.
    void writeText(std::uint32_t address, std::string_view text, std::size_t limit);
    void writeWord(std::uint32_t address, std::uint32_t value) { WriteMemory(address, value, 4); }
    void RecordServiceError();
    void recordError(std::uint32_t number);

    MacroMachineState& state() { return state_; }
    const MacroMachineState& state() const { return state_; }
    const EnginePorts& ports() const { return ports_; }
    EngineFunctions& functions() { return functions_; }
    const MacroSymbolTables& symbols() const { return symbols_; }
    std::array<FileStream, kFileSlots>& files() { return files_; }
    // Files the custom window let the person pick; programs may open them.
    std::vector<std::string>& pickedFiles() { return pickedFiles_; }
    // How many runs of this engine are on the call stack now.
    int runDepth() const { return runDepth_; }
    // Asked for by a run that ended the program in window mode, or by a
    // release while a run is on the stack; the releaser is called once the
    // outermost run has returned.
    bool releaseRequested() const { return releaseRequested_; }
    void requestRelease() { releaseRequested_ = true; }
    void setReleaser(std::function<void(MacroMachine&)> releaser) { releaser_ = std::move(releaser); }
    // The custom view serving the program; set by that view.
    void* AttachedView = nullptr;

private:
    int runSteps(int mode);
    void execute(std::uint32_t instructionAddress, std::uint8_t first);
    void echoOn();
    bool readSections(class ModuleReader& reader, const struct MacroModuleHeader& header);
    bool writeParameterBlock();

    EnginePorts ports_;
    MacroMachineState state_;
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> heap_;
    MacroSymbolTables symbols_;
    MacroMessageQueue queue_;
    EngineFunctions functions_;
    std::array<FileStream, kFileSlots> files_;
    std::vector<std::string> pickedFiles_;
    std::string modulePath_;
    int paramCount_ = 0;
    std::vector<std::string> slots_;
    std::uint32_t lastSlowPoll_ = 0;
    int runDepth_ = 0;
    // Held for the outermost run.
    std::unique_ptr<win::StopsFromBelow> stopsFromBelow_;
    bool releaseRequested_ = false;
    std::function<void(MacroMachine&)> releaser_;
};

}  // namespace qel::macro
