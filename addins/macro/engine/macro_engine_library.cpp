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

MacroMachine* MacroEngineLibrary::createEngine() {
    if (engines_.size() >= kMaxLiveEngines) {
        if (ports_.host) ports_.host->setError(kErrorNestTooDeep, std::uint32_t(kMaxLiveEngines));
        return nullptr;
    }
    auto engine = std::make_unique<MacroMachine>(ports_);
    if (binder_ && !binder_(*engine)) return nullptr;
    engines_.push_back(std::move(engine));
    return engines_.back().get();
}

bool MacroEngineLibrary::alive(const MacroMachine* engine) const {
    return std::any_of(engines_.begin(), engines_.end(), [&](const auto& e) { return e.get() == engine; });
}

void MacroEngineLibrary::release(MacroMachine* engine) {
    if (!engine) return;
    if (engine->runDepth() > 0) {
        engine->requestRelease();
        return;
    }
    if (PendingWindowEngine == engine) PendingWindowEngine = nullptr;
    std::erase_if(engines_, [&](const auto& e) { return e.get() == engine; });
}

void MacroEngineLibrary::releaseIfRequested(MacroMachine* engine) {
    if (alive(engine) && engine->releaseRequested() && engine->runDepth() == 0) release(engine);
}

int MacroEngineLibrary::handOffToWindow(MacroMachine& engine) {
    if (engine.state().WindowCreated) return 1;
    PendingWindowEngine = &engine;
    const WindowHandOff::Result result =
        ports_.window ? ports_.window->createWindow(engine) : WindowHandOff::Result{0, kErrorCannotCreateWindow};
    PendingWindowEngine = nullptr;
    if (result.created == 1) {
        engine.state().WindowCreated = true;
        return 1;
    }
    release(&engine);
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
    MacroMachine* engine = createEngine();
    if (!engine) return 0;
    EngineLease lease(*this, engine);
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
        if (!handOffToWindow(*engine)) return 0;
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
    MacroMachine* engine = createEngine();
    if (!engine) return;
    EngineLease lease(*this, engine);
    const std::string file = path ? path : "";
    engine->setParameters(1, {file});
    if (!engine->LoadModule(file)) return;
    engine->Run(1);
    if (engine->IsWindowMode() && engine->IsLive()) {
        lease.handedOff();
        handOffToWindow(*engine);
    }
}

int MacroEngineLibrary::deliverMessage(MacroMachine* engine, std::uint32_t code) {
    if (!alive(engine)) return 0;
    const int taken = engine->DeliverMessage(code);
    releaseIfRequested(engine);
    return taken;
}

}  // namespace qel::macro
