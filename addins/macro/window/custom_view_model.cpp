#include "addins/macro/window/custom_view_model.h"

#include "addins/macro/engine/macro_engine_library.h"
#include "addins/macro/window/window_services.h"

#include <algorithm>
#include <atomic>

namespace qel::macro::window {
namespace {

// Handles are issued from one counter for every window of the process, so
// a handle of one window is never one of another's.
std::uint32_t issueHandle() {
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

constexpr std::uint32_t kChildStyle = WS_CHILD;

}  // namespace

CustomViewModel::CustomViewModel(MacroEngineLibrary& library, WindowPort& port, host::PromptPort& prompt)
    : library_(library), port_(&port), prompt_(prompt) {
    installWindowServices();
    const FontMetrics metrics = port_->canvas().measure(outputFont_);
    cellWidth = std::max(metrics.averageWidth, 1);
    cellHeight = std::max(metrics.lineHeight, 1);
    drawingFont_ = outputFont_;
}

CustomViewModel::~CustomViewModel() { forgetEngine(); }

// --- the program ---

std::shared_ptr<MacroMachine> CustomViewModel::heldEngine() const {
    const std::shared_ptr<MacroMachine> engine = engine_.lock();
    // Released but still held by a run on the stack: gone for the window.
    return engine && library_.alive(engine.get()) ? engine : nullptr;
}

MacroMachine* CustomViewModel::engine() const { return heldEngine().get(); }

// A program that ended or was stopped has no more handlers to run.
bool CustomViewModel::engineAlive() {
    const std::shared_ptr<MacroMachine> engine = heldEngine();
    if (engine && !engine->state().Ended && engine->IsLive()) return true;
    forgetEngine();
    return false;
}

void CustomViewModel::forgetEngine() {
    if (const std::shared_ptr<MacroMachine> engine = heldEngine()) {
        engine->AttachedView = nullptr;
        // Released at once, or once the run on the stack has returned.
        library_.release(engine.get());
    }
    engine_.reset();
}

bool CustomViewModel::attach(const std::shared_ptr<MacroMachine>& engine) {
    if (!engine || !library_.alive(engine.get())) return false;
    engine_ = engine;
    engine->AttachedView = this;
    openScope();
    inCreate_ = true;
    deliver(kMsgCreate, {}, false);
    inCreate_ = false;
    closeScope();
    return true;
}

bool CustomViewModel::hasProgram() { return engineAlive(); }

bool CustomViewModel::handlerBusy() {
    const std::shared_ptr<MacroMachine> engine = heldEngine();
    return engine && engine->runDepth() > 0;
}

void CustomViewModel::stopProgram() {
    if (engineAlive()) engine_.lock()->RequestStop();
}

void CustomViewModel::detach() {
    openScope();
    if (engineAlive()) deliver(kMsgDestroy, {}, false);
    closeScope();
    forgetEngine();
    controls_.clear();
    fontCache_.clear();
    stopTimers();
}

void CustomViewModel::stopTimers() {
    for (const std::uint32_t id : timerIds_) timers_.kill(this, id);
    timerIds_.clear();
}

namespace {

// A key or a button going up: the program must hear it even when input
// is refused, or it would take the key or the button as still held down.
bool isRelease(std::uint32_t code) {
    return code == kMsgKeyUp || code == kMsgLButtonUp || code == kMsgRButtonUp;
}

// What a press or a release is of: a key by its virtual-key code, a button
// by the code of its release; none for other messages.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pressedThing(
    std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words) {
    switch (code) {
        case kMsgKeyDown:
        case kMsgKeyUp: return std::pair(std::uint32_t(kMsgKeyUp), words.begin()->value_or(0));
        case kMsgLButtonDown:
        case kMsgLButtonDblClk:
        case kMsgLButtonUp: return std::pair(0u, std::uint32_t(kMsgLButtonUp));
        case kMsgRButtonDown:
        case kMsgRButtonDblClk:
        case kMsgRButtonUp: return std::pair(0u, std::uint32_t(kMsgRButtonUp));
        default: return std::nullopt;
    }
}

}  // namespace

bool CustomViewModel::releaseOfRefusedPress(std::uint32_t code,
                                            std::initializer_list<std::optional<std::uint32_t>> words) {
    if (!isRelease(code)) return false;
    const auto found = pressed_.find(*pressedThing(code, words));
    if (found == pressed_.end()) return false;
    const bool heard = found->second;
    pressed_.erase(found);
    return !heard;
}

void CustomViewModel::pressTaken(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words,
                                 bool taken) {
    if (isRelease(code)) return;
    const auto thing = pressedThing(code, words);
    if (!thing) return;
    // A refused repeat of a key the program heard go down keeps it down.
    if (taken) pressed_[*thing] = true;
    else pressed_.try_emplace(*thing, false);
}

void CustomViewModel::refuse() {
    port_->beep();
    if (refusalSaid_) return;
    refusalSaid_ = true;
    port_->say(kInputRefusedText);
}

bool CustomViewModel::hold(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words,
                           bool scope) {
    // The program's birth and end are the window's own and come at once.
    if (code == kMsgCreate || code == kMsgDestroy) return false;
    // Behind those already waiting, so that the program hears them in
    // order; that includes input that comes while they are delivered (a
    // handler's stop polling lets it through).
    if (!win::targetTurnHeld() && held_.empty()) return false;
    const bool again = std::any_of(held_.begin(), held_.end(), [&](const HeldMessage& waiting) {
        if (waiting.code != code) return false;
        if (code == kMsgDraw) return true;
        return code == kMsgTimer && !waiting.words.empty() && waiting.words.front() == *words.begin();
    });
    if (again) return true;
    // Only where the pointer is now counts for a move that nothing came between.
    if (code == kMsgMouseMove && !held_.empty() && held_.back().code == kMsgMouseMove) {
        held_.back().words = words;
        return true;
    }
    if (held_.size() >= kMaxHeld && !isRelease(code)) {
        pressTaken(code, words, false);
        refuse();
        return true;
    }
    pressTaken(code, words, true);
    held_.push_back({code, words, scope});
    return true;
}

void CustomViewModel::workEnded() {
    if (held_.empty()) return;
    port_->post([this, alive = std::weak_ptr<int>(liveness_)] {
        if (alive.lock()) deliverHeld();
    });
}

void CustomViewModel::deliverHeld() {
    if (deliveringHeld_) return;
    // A handler may close the window: the model stays for the rest.
    const auto keep = weak_from_this().lock();
    deliveringHeld_ = true;
    // A handler may start work of its own: what is left waits for its end.
    while (!held_.empty() && !win::targetTurnHeld() && engineAlive()) {
        HeldMessage next = std::move(held_.front());
        held_.pop_front();
        deliverNow(next.code, next.words, next.scope);
    }
    if (!engineAlive()) held_.clear();
    deliveringHeld_ = false;
    if (held_.empty()) refusalSaid_ = false;
}

void CustomViewModel::deliver(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words,
                              bool scope) {
    if (!engineAlive() || releaseOfRefusedPress(code, words) || hold(code, words, scope)) return;
    pressTaken(code, words, true);
    deliverNow(code, std::vector<std::optional<std::uint32_t>>(words), scope);
}

void CustomViewModel::deliverNow(std::uint32_t code, const std::vector<std::optional<std::uint32_t>>& words,
                                 bool scope) {
    if (!engineAlive()) return;
    // The window may go while the handler runs; its model stays until then.
    const auto keep = weak_from_this().lock();
    // So may the program: the engine stays until this delivery is done.
    const std::shared_ptr<MacroMachine> engine = engine_.lock();
    if (const std::uint32_t block = engine->GetMsgBlockPreAddress(); block != 0) {
        std::uint32_t at = block;
        for (const auto& word : words) {
            if (word) engine->WriteMemory(at, *word, 4);
            at += 4;
        }
    }
    if (scope) openScope();
    library_.deliverMessage(engine.get(), code);
    if (scope) closeScope();
    // A message that arrived while a handler ran was only queued.
    if (!handlerBusy()) ++handlerRunsEnded_;
    // A stopped program is released below; the window remembers the stop.
    if (heldEngine() == engine && engine->state().Cancelled) {
        stopped_ = true;
        stoppedProgram_ = engine->ModulePath();
    }
    engineAlive();
}

void CustomViewModel::orphan() {
    port_ = &noWindow_;
    if (const std::shared_ptr<MacroMachine> engine = heldEngine(); engine && engine->runDepth() > 0)
        engine->RequestStop();
    forgetEngine();
    controls_.clear();
    stopTimers();
}

namespace {

// Drawing that goes nowhere.
class NoCanvas : public Canvas {
public:
    FontMetrics measure(const CanvasFont&) override { return {1, 1}; }
    void erase() override {}
    void fillRect(const CanvasRect&, std::uint32_t) override {}
    void frameRect(const CanvasRect&, std::uint32_t) override {}
    void invertRect(const CanvasRect&) override {}
    void line(CanvasPoint, CanvasPoint, std::uint32_t) override {}
    void arc(const CanvasRect&, CanvasPoint, CanvasPoint, std::uint32_t) override {}
    void pie(const CanvasRect&, CanvasPoint, CanvasPoint, std::uint32_t, std::uint32_t) override {}
    void text(CanvasPoint, std::string_view, const TextStyle&) override {}
    void textInRect(const CanvasRect&, std::string_view, const TextStyle&) override {}
};

}  // namespace

Canvas& CustomViewModel::NoWindow::canvas() {
    static NoCanvas none;
    return none;
}

// --- window events ---

void CustomViewModel::onChar(std::uint8_t byte, std::uint32_t repeat, std::uint32_t flags) {
    deliver(kMsgChar, {byte, repeat, flags}, true);
}

void CustomViewModel::onCommand(std::uint32_t id, std::uint32_t notification, std::uint32_t handle) {
    deliver(kMsgCommand, {id & 0xFFFF, notification & 0xFFFF, handle}, true);
}

void CustomViewModel::paint() { deliver(kMsgDraw, {}, true); }

void CustomViewModel::onHostEvent(long hint) {
    if (!isProgramEvent(hint)) return;
    deliver(kMsgHostEvent, {std::uint32_t(hint)}, false);
}

void CustomViewModel::onScroll(bool isHorizontal, std::uint32_t request, std::int32_t position) {
    // The services add 1 to what the program gives; the bars never show 0.
    const std::uint32_t word = position <= 0 ? 0 : std::uint32_t(position - 1);
    deliver(isHorizontal ? kMsgHScroll : kMsgVScroll, {request, word}, true);
}

void CustomViewModel::onKeyDown(std::uint32_t virtualKey, std::uint32_t repeat, std::uint32_t flags) {
    deliver(kMsgKeyDown, {virtualKey, repeat, flags}, true);
}

void CustomViewModel::onKeyUp(std::uint32_t virtualKey, std::uint32_t repeat, std::uint32_t flags) {
    deliver(kMsgKeyUp, {virtualKey, repeat, flags}, false);
}

void CustomViewModel::onMouse(MessageCode code, std::uint32_t keyState, int x, int y) {
    deliver(code, {keyState, std::uint32_t(x), std::uint32_t(y)}, true);
}

void CustomViewModel::onSize(std::uint32_t type, int width, int height) {
    deliver(kMsgSize, {type, std::uint32_t(width), std::uint32_t(height)}, true);
}

void CustomViewModel::pollTimers(std::chrono::steady_clock::time_point now) {
    // A handler may close the window: the model stays for the rest.
    const auto keep = weak_from_this().lock();
    for (const auto& due : timers_.dueAt(now)) {
        if (!timers_.claim(due, now)) continue;
        deliver(kMsgTimer, {std::uint32_t(due.id)}, true);
        if (engine_.expired()) break;
    }
    port_->timersChanged();
}

// --- drawing scopes ---

DrawingContext CustomViewModel::freshContext() const {
    DrawingContext made;
    made.textColour = colours_[std::size_t(drawingText)];
    made.backgroundColour = colours_[std::size_t(drawingBackground)];
    made.font = drawingFont_;
    return made;
}

void CustomViewModel::openScope() {
    scopes_.push_back(current_);
    current_.reset();
}

void CustomViewModel::closeScope() {
    if (scopes_.empty()) {
        current_.reset();
        return;
    }
    current_ = scopes_.back();
    scopes_.pop_back();
}

DrawingContext& CustomViewModel::context() {
    if (!current_) current_ = freshContext();
    return *current_;
}

void CustomViewModel::doneWithContext() {
    if (scopes_.empty()) current_.reset();
}

void CustomViewModel::invalidate(bool erase) {
    if (erase) port_->canvas().erase();
    port_->schedulePaint();
}

// --- controls ---

std::uint32_t CustomViewModel::createControl(ControlKind kind, const CanvasRect& rect, std::uint32_t programStyle,
                                             std::uint32_t id, std::string caption) {
    if (controls_.size() >= kMaxControls) return 0;
    const std::uint32_t style = (programStyle ^ kInvertedStyleBits) | kChildStyle;
    Control made;
    made.kind = kind;
    made.id = id;
    made.style = style;
    made.rect = rect;
    made.visible = (style & WS_VISIBLE) != 0;
    made.enabled = (style & WS_DISABLED) == 0;
    switch (kind) {
        case ControlKind::Button: made.caption = std::move(caption); break;
        case ControlKind::Edit: made.edit = std::make_unique<EditModel>(style); break;
        case ControlKind::ListBox: made.list = std::make_unique<ListBoxModel>(style); break;
        case ControlKind::ComboBox: made.combo = std::make_unique<ComboBoxModel>(style); break;
    }
    const std::uint32_t handle = issueHandle();
    controls_.emplace(handle, std::move(made));
    port_->controlAdded(handle);
    return handle;
}

Control* CustomViewModel::control(std::uint32_t handle, std::optional<ControlKind> kind) {
    const auto found = controls_.find(handle);
    if (found == controls_.end()) return nullptr;
    if (kind && found->second.kind != *kind) return nullptr;
    return &found->second;
}

// --- status bar and timers ---

void CustomViewModel::createStatusBar(std::uint32_t panes) {
    statusBar_ = true;
    panes_.assign(std::min<std::size_t>(panes, kMaxPanes), StatusPane{});
    ++statusGeneration_;
    port_->statusBarChanged();
}

bool CustomViewModel::setTimer(std::uint32_t id, std::uint32_t milliseconds) {
    if (id == 0) return false;
    const bool known = std::find(timerIds_.begin(), timerIds_.end(), id) != timerIds_.end();
    if (!known && timerIds_.size() >= kMaxTimers) return false;
    const auto period = std::chrono::milliseconds(std::max<std::uint32_t>(milliseconds, kMinTimerMilliseconds));
    timers_.set(this, id, period, port_->now());
    if (!known) timerIds_.push_back(id);
    port_->timersChanged();
    return true;
}

bool CustomViewModel::killTimer(std::uint32_t id) {
    if (id == 0 || !timers_.kill(this, id)) return false;
    std::erase(timerIds_, id);
    port_->timersChanged();
    return true;
}

}  // namespace qel::macro::window
