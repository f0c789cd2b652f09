#include "addins/macro/engine/macro_engine_library.h"

#include <algorithm>

namespace qel::macro {
namespace {

constexpr std::size_t kExtensionLength = 2;

}  // namespace

std::string commandName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < kExtensionLength) return {};
    name.resize(name.size() - kExtensionLength);
    return name;
}

void MacroEngineLibrary::setError(std::int32_t number) {
    if (ports_.host) ports_.host->setError(number);
}

void MacroEngineLibrary::echoOn() {
    if (ports_.script) ports_.script->echoOn();
}

std::shared_ptr<MacroMachine> MacroEngineLibrary::createEngine() {
    if (engines_.size() >= kMaxLiveEngines) {
        if (ports_.host) ports_.host->setError(kErrorNestTooDeep, std::uint32_t(kMaxLiveEngines));
        return nullptr;
    }
    auto engine = std::make_shared<MacroMachine>(ports_);
    if (binder_ && !binder_(*engine)) return nullptr;
    // A program that ended in window mode asked for its release; it comes
    // when the outermost run of it has returned, whoever started that run.
    engine->setReleaser([this](MacroMachine& ended) { release(&ended); });
    engines_.push_back(engine);
    return engine;
}

bool MacroEngineLibrary::alive(const MacroMachine* engine) const { return hold(engine) != nullptr; }

std::size_t MacroEngineLibrary::indexOf(const MacroMachine* engine) const {
    const auto found = std::find_if(engines_.begin(), engines_.end(), [&](const auto& e) { return e.get() == engine; });
    return std::size_t(found - engines_.begin());
}

std::shared_ptr<MacroMachine> MacroEngineLibrary::hold(const MacroMachine* engine) const {
    const std::size_t index = engine ? indexOf(engine) : engines_.size();
    return index < engines_.size() ? engines_[index] : nullptr;
}

void MacroEngineLibrary::release(MacroMachine* engine) {
    if (!engine) return;
    if (engine->runDepth() > 0) {
        engine->requestRelease();
        return;
    }
    if (PendingWindowEngine.get() == engine) PendingWindowEngine.reset();
    const std::size_t index = indexOf(engine);
    if (index == engines_.size()) return;
    // The engine may go with this reference, and its going reaches the host
    // (events switched back on): the list is whole again before that.
    const std::shared_ptr<MacroMachine> last = std::move(engines_[index]);
    engines_.erase(engines_.begin() + std::ptrdiff_t(index));
}

int MacroEngineLibrary::handOffToWindow(const std::shared_ptr<MacroMachine>& engine) {
    if (engine->state().WindowCreated) return 1;
    PendingWindowEngine = engine;
    // The window runs the program's create handler, which may end the
    // program and so release the engine; `engine` keeps it for what follows.
    const WindowHandOff::Result result =
        ports_.window ? ports_.window->createWindow(*engine) : WindowHandOff::Result{0, kErrorCannotCreateWindow};
    PendingWindowEngine.reset();
    if (result.created == 1) {
        engine->state().WindowCreated = true;
        return 1;
    }
    release(engine.get());
    // Both messages name the kind of window.
    if (ports_.host) ports_.host->setError(result.error ? result.error : kErrorCannotCreateWindow, "Custom");
    return 0;
}

namespace {

// Releases a program's engine however its load or run ends, unless a
// custom window took it.
class EngineLease {
public:
    EngineLease(MacroEngineLibrary& library, MacroMachine* engine) : library_(library), engine_(engine) {}
    EngineLease(const EngineLease&) = delete;
    EngineLease& operator=(const EngineLease&) = delete;
    ~EngineLease() {
        if (engine_) library_.release(engine_);
    }
    void handedOff() { engine_ = nullptr; }

private:
    MacroEngineLibrary& library_;
    MacroMachine* engine_;
};

}  // namespace

int MacroEngineLibrary::loadMacroCommand(const char* path, int argc, char** argv) {
    const std::shared_ptr<MacroMachine> engine = createEngine();
    if (!engine) return 0;
    EngineLease lease(*this, engine.get());
    const std::string file = path ? path : "";
    const int count = std::max(argc, 0);
    std::vector<std::string> slots;
    slots.push_back(commandName(file));
    for (int i = 1; i < std::min(count, kMaxParameters); ++i) slots.push_back(argv && argv[i] ? argv[i] : "");
    engine->setParameters(count, std::move(slots));
    if (!engine->LoadModule(file)) {
        echoOn();
        return 0;
    }
    engine->Run(1);
    if (engine->IsWindowMode() && engine->IsLive()) {
        // The hand-off releases the engine itself when no window takes it.
        lease.handedOff();
        if (!handOffToWindow(engine)) return 0;
        IncrementRunCount();
        return 1;
    }
    echoOn();
    const bool cancelled = engine->state().Cancelled;
    const bool succeeded = engine->state().ResultWord != 0;
    if (cancelled) {
        setError(kErrorCancelled);
        return 0;
    }
    if (!succeeded) return 0;
    IncrementRunCount();
    return 1;
}

void MacroEngineLibrary::loadMacroFile(const char* path) {
    const std::shared_ptr<MacroMachine> engine = createEngine();
    if (!engine) return;
    EngineLease lease(*this, engine.get());
    const std::string file = path ? path : "";
    engine->setParameters(1, {file});
    if (!engine->LoadModule(file)) return;
    engine->Run(1);
    if (engine->IsWindowMode() && engine->IsLive()) {
        lease.handedOff();
        handOffToWindow(engine);
    }
}

int MacroEngineLibrary::deliverMessage(MacroMachine* engine, std::uint32_t code) {
    const std::shared_ptr<MacroMachine> held = hold(engine);
    if (!held) return 0;
    return held->DeliverMessage(code);
}

}  // namespace qel::macro
