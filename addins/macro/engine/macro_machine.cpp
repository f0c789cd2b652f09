#include "addins/macro/engine/macro_machine.h"

#include "platform/window/target_turn.h"

#include <algorithm>
#include <cstdarg>
#include <exception>

namespace qel::macro {
namespace {

constexpr std::uint32_t kHeapIndexMask = 0x7FFFFFFF;
constexpr std::uint32_t kStackTop = 0x40000;
constexpr int kMaxAccess = 4;
constexpr int kArgumentBase = 8;

}  // namespace

void FileCloser::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

MacroMachine::MacroMachine(const EnginePorts& ports)
    : ports_(ports), memory_(kMemorySize, 0), heap_(kHeapSize, 0) {}

MacroMachine::~MacroMachine() { restoreEvents(); }

void MacroMachine::restoreEvents() {
    if (!state_.EventsOff) return;
    state_.EventsOff = false;
    if (ports_.core && ports_.core->EVT_RequestMode) ports_.core->EVT_RequestMode(1);
}

bool MacroMachine::validAddress(std::uint32_t address) {
    if (address & kHeapBit) return (address & kHeapIndexMask) < kHeapSize;
    return address < kMemorySize;
}

std::uint32_t MacroMachine::ReadMemory(std::uint32_t address, int size) {
    if (size > kMaxAccess) {
        ReportMessage("size(%d) is too large\n", size);
        RequestStop();
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const std::uint32_t at = address + std::uint32_t(i);
        std::uint8_t byte = 0;
        if (at & kHeapBit) {
            const std::uint32_t index = at & kHeapIndexMask;
            if (index >= kHeapSize) {
                ReportMessage("Too large heap address\n");
                RequestStop();
                break;
            }
            byte = heap_[index];
        } else {
            if (at >= kMemorySize) {
                ReportMessage("Too large address\n");
                RequestStop();
                break;
            }
            byte = memory_[at];
        }
        value |= std::uint32_t(byte) << (8 * i);
    }
    return value;
}

void MacroMachine::WriteMemory(std::uint32_t address, std::uint32_t value, int size) {
    if (size > kMaxAccess) {
        ReportMessage("size(%d) is too large\n", size);
        RequestStop();
        return;
    }
    for (int i = 0; i < size; ++i) {
        const std::uint32_t at = address + std::uint32_t(i);
        const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        if (at & kHeapBit) {
            const std::uint32_t index = at & kHeapIndexMask;
            if (index >= kHeapSize) {
                ReportMessage("Too large heap address\n");
                RequestStop();
                return;
            }
            heap_[index] = byte;
        } else {
            if (at >= kMemorySize) {
                ReportMessage("Too large address\n");
                RequestStop();
                return;
            }
            memory_[at] = byte;
        }
    }
}

void MacroMachine::Push(std::uint32_t value) {
    state_.registers[SP] -= 4;
    WriteMemory(state_.registers[SP], value, 4);
}

std::uint32_t MacroMachine::Pop() {
    const std::uint32_t value = ReadMemory(state_.registers[SP], 4);
    state_.registers[SP] += 4;
    return value;
}

int MacroMachine::ReportMessage(const char* format, ...) {
    char text[kMaxMessageLength + 1];
    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (wanted < 0) return 0;
    const std::size_t length = std::min<std::size_t>(std::size_t(wanted), kMaxMessageLength);
    if (ports_.script) ports_.script->puts(std::string_view(text, length));
    return static_cast<int>(length);
}

void MacroMachine::RequestStop() {
    state_.StopRequested = true;
    state_.Live = false;
    state_.RerunOnDelivery = 0;
    state_.Cancelled = true;
}

void MacroMachine::echoOn() {
    if (ports_.script) ports_.script->echoOn();
}

void MacroMachine::EndProgram() {
    state_.ResultWord = ReadMemory(0, 4);
    const std::uint32_t error = state_.MacroErrAddress ? ReadMemory(state_.MacroErrAddress, 4) : state_.ErrorSlot;
    if (ports_.host) ports_.host->setError(static_cast<std::int32_t>(error));
    restoreEvents();
}

void MacroMachine::closeFiles() {
    for (auto& file : files_) {
        if (file) std::fflush(file.get());
        file.reset();
    }
}

void MacroMachine::ResetMachine() {
    state_.registers.fill(0);
    state_.flags.fill(0);
    state_.registers[PC] = state_.EntryAddress;
    if (state_.EntryAddress > kParameterArea) {
        const std::uint32_t end = std::min(state_.EntryAddress, kMemorySize);
        std::fill(memory_.begin() + kParameterArea, memory_.begin() + end, 0);
    }
    state_.registers[SP] = kStackTop;
    state_.Ended = false;
    state_.SmmValue = 0;
    state_.Waiting = false;
    state_.WindowMode = false;
    state_.HandlerActive = false;
    state_.HandlerCode = 0;
    state_.HandlerReturned = false;
    state_.RerunOnDelivery = 0;
    state_.WindowCreated = false;
    state_.HandlerFunction = nullptr;
    queue_.clear();
    echoOn();
    state_.StopRequested = false;
    state_.Cancelled = false;
    state_.ErrorSlot = 0;
    state_.ResultWord = 1;
    closeFiles();
}

void MacroMachine::pollStop() {
    if (state_.SmmValue != 0) {
        // The program turned polling off; it is still looked at now and then,
        // or a loop of it could never be stopped.
        if (!ports_.clock) return;
        const std::uint32_t now = ports_.clock->tickCount();
        if (now - lastSlowPoll_ < kSlowPollMilliseconds) return;
        lastSlowPoll_ = now;
    }
    if (stopGivenFromBelow() || (ports_.stop && ports_.stop->stopPressed())) RequestStop();
}

void MacroMachine::EndOnStopGivenBack() {
    // A STOP given to the line that runs the program (the tool bar's, a
    // client's Stop_exe) and taken by the work a service did for it (a long
    // write, an upload, a command's wait) comes back to that line as the
    // work ends. The program ends on it here, as on the stop button, before
    // a further step runs another command; the STOP stays the line's, so
    // the line ends too and a running target is stopped as it returns.
    // Without a line around it (a custom window's handler) the work's turn
    // has ended with the work and the STOP with it: the program ends on
    // having heard it given.
    if (win::stopRequested() || stopGivenFromBelow()) RequestStop();
}

void MacroMachine::Step() {
    if (state_.StepCounter == kStepsPerPoll) {
        pollStop();
        state_.StepCounter = 0;
    }
    ++state_.StepCounter;
    if (state_.Ended) {
        EndProgram();
        echoOn();
        return;
    }
    if (state_.StopRequested) {
        echoOn();
        return;
    }
    const std::uint32_t at = state_.registers[PC];
    const auto first = static_cast<std::uint8_t>(ReadMemory(at, 1));
    state_.registers[PC] = at + 1;
    if (state_.StopRequested) return;
    execute(at, first);
}

int MacroMachine::Run(int mode) {
    // A handler of this run may release the engine (its program ends, its
    // window closes); the last holder frees it, and this run is one.
    const std::shared_ptr<MacroMachine> keep = weak_from_this().lock();
    class RunScope {
    public:
        explicit RunScope(MacroMachine& machine) : machine_(machine) {
            if (++machine_.runDepth_ == 1) machine_.stopsFromBelow_ = std::make_unique<win::StopsFromBelow>();
            if (machine_.ports_.stop) machine_.ports_.stop->runStarted();
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
        ~RunScope() {
            if (--machine_.runDepth_ == 0) machine_.stopsFromBelow_.reset();
            // A command the program built or sent and never took the reply
            // of holds the target no longer: the program is not under way.
            if (machine_.runDepth_ == 0) win::releaseKeptTurnsHere();
            if (machine_.ports_.stop) machine_.ports_.stop->runEnded();
            if (machine_.runDepth_ == 0 && machine_.releaseRequested_ && machine_.releaser_)
                machine_.releaser_(machine_);
        }

    private:
        MacroMachine& machine_;
    } scope(*this);
    try {
        return runSteps(mode);
    } catch (const std::exception& failure) {
        // Runs happen inside the host's window messages: whatever fails in a
        // service or a port ends the program as a stop does, never the host.
        RequestStop();
        state_.StopRequested = false;
        try {
            ReportMessage("The macro program was stopped: %s\n", failure.what());
            echoOn();
        } catch (const std::exception&) {
        }
        return 1;
    }
}

int MacroMachine::runSteps(int mode) {
    state_.StopRequested = false;
    state_.Live = true;
    state_.RerunOnDelivery = mode;
    for (;;) {
        Step();
        if (state_.Ended) {
            echoOn();
            state_.StopRequested = false;
            state_.Live = false;
            if (state_.WindowMode) requestRelease();
            return 1;
        }
        if (state_.StopRequested) {
            echoOn();
            state_.StopRequested = false;
            state_.Live = false;
            return 1;
        }
        if (state_.WindowMode && !state_.HandlerActive && state_.Waiting) {
            state_.Waiting = false;
            state_.StopRequested = false;
            return 1;
        }
        state_.RerunOnDelivery = mode;
    }
}

std::uint32_t MacroMachine::ServiceArgument(int k) {
    return ReadMemory(state_.registers[FP] + kArgumentBase + 4 * std::uint32_t(k), 4);
}

std::string MacroMachine::readText(std::uint32_t address, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        const auto c = static_cast<char>(ReadMemory(address + std::uint32_t(i), 1));
        if (c == '\0') break;
        text.push_back(c);
    }
    return text;
}

void MacroMachine::writeText(std::uint32_t address, std::string_view text, std::size_t limit) {
    const std::size_t characters = std::min(text.size(), limit);
    for (std::size_t i = 0; i < characters; ++i) {
        const std::uint32_t at = address + std::uint32_t(i);
        WriteMemory(at, static_cast<std::uint8_t>(text[i]), 1);
        if (!validAddress(at)) return;
    }
    if (characters < limit) WriteMemory(address + std::uint32_t(characters), 0, 1);
}

void MacroMachine::recordError(std::uint32_t number) {
    if (state_.MacroErrAddress) WriteMemory(state_.MacroErrAddress, number, 4);
    else state_.ErrorSlot = number;
}

void MacroMachine::RecordServiceError() {
    const std::uint32_t number = ports_.core && ports_.core->ERR_GetErrID
                                     ? ports_.core->ERR_GetErrID()
                                     : (ports_.host ? ports_.host->currentError() : 0);
    recordError(number);
}

void MacroMachine::setParameters(int count, std::vector<std::string> slots) {
    paramCount_ = count;
    if (slots.size() > std::size_t(kMaxParameters)) slots.resize(kMaxParameters);
    for (auto& slot : slots) {
        if (slot.size() > kParameterTextLength) slot.resize(kParameterTextLength);
    }
    slots_ = std::move(slots);
}

}  // namespace qel::macro
