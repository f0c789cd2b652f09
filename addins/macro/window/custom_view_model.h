// Everything one custom window holds for its program, without a toolkit:
// the engine of its program, the palette and the text and background
// colours, the text cursor and cell size, fonts, the drawing context that
// lives per drawing scope, the controls under the handles the window
// issued, scroll ranges, the status bar and the timers; and the turning of
// window events into the program's message codes. The window services
// (INT 200 and up) act on it; the Qt view draws it and forwards input.
#pragma once

#include "addins/macro/window/canvas.h"
#include "addins/macro/window/combo_box_model.h"
#include "addins/macro/window/edit_model.h"
#include "addins/macro/window/list_box_model.h"
#include "addins/macro/window/window_port.h"
#include "addins/macro/window/window_tables.h"
#include "platform/window/target_turn.h"
#include "platform/window/timer_table.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {
class PromptPort;
}  // namespace qel::host

namespace qel::macro {
class MacroEngineLibrary;
class MacroMachine;
}  // namespace qel::macro

namespace qel::macro::window {

enum class ControlKind { Button, Edit, ListBox, ComboBox };

struct Control {
    ControlKind kind = ControlKind::Button;
    std::uint32_t id = 0;
    // The style as the window system sees it (border and visible bits
    // already inverted, the child bit added).
    std::uint32_t style = 0;
    CanvasRect rect;
    std::string caption;
    bool visible = true;
    bool enabled = true;
    std::unique_ptr<EditModel> edit;
    std::unique_ptr<ListBoxModel> list;
    std::unique_ptr<ComboBoxModel> combo;
};

struct ScrollRange {
    std::int32_t minimum = 1;
    std::int32_t maximum = 1;
    std::int32_t position = 1;
    // A bar is shown once its range is more than one position.
    bool shown() const { return maximum > minimum; }
};

struct StatusPane {
    std::uint32_t id = 0;
    std::uint32_t style = 0;
    std::int32_t width = 0;
    std::string text;
};

// The settings that live only in a drawing context.
struct DrawingContext {
    std::uint32_t textColour = 0;
    std::uint32_t backgroundColour = 0xFFFFFF;
    bool opaque = true;
    std::uint32_t pen = 0;
    CanvasFont font;
};

class CustomViewModel : public std::enable_shared_from_this<CustomViewModel> {
public:
    CustomViewModel(MacroEngineLibrary& library, WindowPort& port, host::PromptPort& prompt);
    ~CustomViewModel();
    CustomViewModel(const CustomViewModel&) = delete;
    CustomViewModel& operator=(const CustomViewModel&) = delete;

    // --- the program ---
    // Takes the engine and delivers the create message (code 2); false
    // without an engine.
    bool attach(const std::shared_ptr<MacroMachine>& engine);
    // The program's engine while it is live; null once it was released.
    MacroMachine* engine() const;
    bool hasProgram();
    // A handler of the program runs (a close must wait).
    bool handlerBusy();
    // How many times a delivery returned with no handler left running: it
    // changes exactly when the running handlers have ended.
    std::uint64_t handlerRunsEnded() const { return handlerRunsEnded_; }
    // Stops the running handler's program at its next step; the window
    // keeps a program that is no longer resumed at the next start.
    void stopProgram();
    // No timer of the program falls due any more.
    void stopTimers();
    // The program was stopped (by the person or a fault), not ended.
    bool programStopped() const { return stopped_; }
    // The module of the program that was stopped.
    const std::string& stoppedProgram() const { return stoppedProgram_; }
    // Delivers the destroy message (code 3) and releases the engine.
    void detach();
    // The window is gone: a program still running is stopped, the engine
    // released once its handler has unwound, its timers stopped, and
    // nothing reaches the window any more. A model held by a shared
    // pointer lives until that handler has returned.
    void orphan();

    // --- window events, turned into message codes ---
    void onChar(std::uint8_t byte, std::uint32_t repeat, std::uint32_t flags);
    void onCommand(std::uint32_t id, std::uint32_t notification, std::uint32_t handle);
    // Code 4: the program paints through the services.
    void paint();
    void onHostEvent(long hint);
    void onScroll(bool horizontal, std::uint32_t request, std::int32_t position);
    void onKeyDown(std::uint32_t virtualKey, std::uint32_t repeat, std::uint32_t flags);
    void onKeyUp(std::uint32_t virtualKey, std::uint32_t repeat, std::uint32_t flags);
    void onMouse(MessageCode code, std::uint32_t keyState, int x, int y);
    void onSize(std::uint32_t type, int width, int height);
    // Delivers code 17 for every timer due at `now`.
    void pollTimers(std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::steady_clock::time_point> nextTimer() const { return timers_.nextDue(); }

    // --- drawing scopes and the context ---
    void openScope();
    void closeScope();
    bool inScope() const { return !scopes_.empty(); }
    // The current context, made from the stored settings when there is none.
    DrawingContext& context();
    // Ends a service's use of the context: dropped unless a scope is open.
    void doneWithContext();
    bool hasContext() const { return current_.has_value(); }
    bool inCreate() const { return inCreate_; }

    // --- state the services read and change ---
    Canvas& canvas() { return port_->canvas(); }
    WindowPort& port() { return *port_; }
    host::PromptPort& prompt() { return prompt_; }
    MacroEngineLibrary& library() { return library_; }
    const std::array<std::uint32_t, kColourCount>& colours() const { return colours_; }
    bool validColour(std::uint32_t index) const { return index < std::uint32_t(colourCount_); }
    int drawingText = kDefaultTextColour;
    int drawingBackground = kDefaultBackgroundColour;
    int outputText = kDefaultTextColour;
    int outputBackground = kDefaultBackgroundColour;
    int cursorColumn = 0;
    int cursorRow = 0;
    int cellWidth = 1;
    int cellHeight = 1;

    // The text output at the cursor: tabs to the next multiple of 8
    // columns, a newline to the start of the next row.
    void print(std::string_view text);
    // The font of the key (height and code), made once and kept; false for
    // a face index outside 0 to 5.
    bool selectFont(std::int32_t height, std::uint32_t code);
    const CanvasFont& drawingFont() const { return drawingFont_; }
    std::size_t cachedFonts() const { return fontCache_.size(); }
    std::size_t fontsMade() const { return fontsMade_; }
    // Clears the store (erase) and asks for code 4.
    void invalidate(bool erase);

    // --- controls ---
    // A new control's handle; 0 beyond the limit.
    std::uint32_t createControl(ControlKind kind, const CanvasRect& rect, std::uint32_t programStyle,
                                std::uint32_t id, std::string caption);
    // This window's control under the handle, of the kind when given; null
    // for 0, another window's handle, or one never issued.
    Control* control(std::uint32_t handle, std::optional<ControlKind> kind = std::nullopt);
    const std::map<std::uint32_t, Control>& controls() const { return controls_; }
    void controlChanged(std::uint32_t handle) { port_->controlChanged(handle); }

    // --- scroll bars, status bar, timers ---
    ScrollRange horizontal;
    ScrollRange vertical;
    void scrollBarsChanged() { port_->scrollBarsChanged(); }
    void createStatusBar(std::uint32_t panes);
    bool hasStatusBar() const { return statusBar_; }
    std::vector<StatusPane>& panes() { return panes_; }
    std::uint32_t statusBarGeneration() const { return statusGeneration_; }
    bool setTimer(std::uint32_t id, std::uint32_t milliseconds);
    bool killTimer(std::uint32_t id);
    std::size_t timerCount() const { return timerIds_.size(); }

    // --- messages held while target work is under way ---
    // A handler may read the target: delivered then, it would send into
    // the running exchange. Messages wait, in order, for the work's end;
    // a paint or a timer already waiting is not held twice, and a mouse
    // move right behind another takes its place. Once kMaxHeld wait, new
    // input is refused with a beep, and the first refusal of a busy spell
    // tells the person why in words; a release still comes when the
    // program heard its key or button go down, so it never takes one as
    // held for ever, and goes with its press when the press was refused,
    // so it never hears one go up that never went down.
    std::size_t heldMessages() const { return held_.size(); }
    static constexpr std::size_t kMaxHeld = 4096;
    static constexpr const char* kInputRefusedText =
        "Input refused: the custom window is busy with the input it already holds.";

private:
    // Writes the words into the program's message block and delivers the
    // code; `scope` opens a drawing scope around the delivery.
    void deliver(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words, bool scope);
    void deliverNow(std::uint32_t code, const std::vector<std::optional<std::uint32_t>>& words, bool scope);
    bool engineAlive();
    // The engine, held for the call, while the library still has it.
    std::shared_ptr<MacroMachine> heldEngine() const;
    void forgetEngine();
    DrawingContext freshContext() const;
    // True when the message was held for later, or refused.
    bool hold(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words, bool scope);
    // A release whose press was refused: refused with it.
    bool releaseOfRefusedPress(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words);
    void pressTaken(std::uint32_t code, std::initializer_list<std::optional<std::uint32_t>> words, bool taken);
    void refuse();
    void workEnded();
    void deliverHeld();

    // What an orphaned window draws on and asks.
    class NoWindow : public WindowPort {
    public:
        Canvas& canvas() override;
    };

    MacroEngineLibrary& library_;
    NoWindow noWindow_;
    WindowPort* port_;
    host::PromptPort& prompt_;
    // The library owns the engine; a program that ends releases it there.
    std::weak_ptr<MacroMachine> engine_;
    bool stopped_ = false;
    std::string stoppedProgram_;
    std::uint64_t handlerRunsEnded_ = 0;
    bool inCreate_ = false;

    std::array<std::uint32_t, kColourCount> colours_ = kDefaultColours;
    int colourCount_ = int(kColourCount);
    CanvasFont outputFont_;
    CanvasFont drawingFont_;
    struct CachedFont {
        std::uint32_t key;
        CanvasFont font;
        std::uint64_t lastUse;
    };
    std::vector<CachedFont> fontCache_;
    std::uint64_t fontUses_ = 0;
    std::size_t fontsMade_ = 0;

    std::optional<DrawingContext> current_;
    std::vector<std::optional<DrawingContext>> scopes_;

    std::map<std::uint32_t, Control> controls_;

    bool statusBar_ = false;
    std::vector<StatusPane> panes_;
    std::uint32_t statusGeneration_ = 0;

    win::TimerTable timers_;
    std::vector<std::uint32_t> timerIds_;

    struct HeldMessage {
        std::uint32_t code = 0;
        std::vector<std::optional<std::uint32_t>> words;
        bool scope = false;
    };
    std::deque<HeldMessage> held_;
    bool deliveringHeld_ = false;
    // Keys (the key-up code and their virtual-key code) and buttons (0 and
    // the code of their release) by whether the program heard their last
    // press: true when it heard or will hear it, false when the press was
    // refused; a release takes its entry away.
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> pressed_;
    // The person was told of this busy spell's refusals; the spell ends
    // when the held messages have all been delivered.
    bool refusalSaid_ = false;
    // Posted calls find the model gone through it, however it is owned.
    std::shared_ptr<int> liveness_ = std::make_shared<int>(0);
    // Last: it may call workEnded() only while the rest is whole.
    const win::TargetTurnListener workEndedListener_{[this] { workEnded(); }};
};

}  // namespace qel::macro::window
