// Custom windows without a screen: a canvas and a window port that record
// what a program's window does, a prompt port that answers as the test
// says, and a library whose hand-off opens window models for the programs
// the test runs.
#pragma once

#include "addins/macro/engine/macro_engine_library.h"
#include "addins/macro/window/custom_view_model.h"
#include "engine_fixture.h"
#include "host/frame/commands/prompt_port.h"
#include "platform/system/temporary_files.h"
#include "window_program.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::test::macro {

namespace window = qel::macro::window;

// Each call as one line: "fill 1,2,3,4 #0000ff".
class RecordingCanvas : public window::Canvas {
public:
    // Cells of 8 by 16 for the default height; half the height wide else.
    window::FontMetrics measure(const window::CanvasFont& font) override;
    void erase() override;
    void fillRect(const window::CanvasRect& rect, std::uint32_t colour) override;
    void frameRect(const window::CanvasRect& rect, std::uint32_t colour) override;
    void invertRect(const window::CanvasRect& rect) override;
    void line(window::CanvasPoint from, window::CanvasPoint to, std::uint32_t pen) override;
    void arc(const window::CanvasRect& bounds, window::CanvasPoint start, window::CanvasPoint end,
             std::uint32_t pen) override;
    void pie(const window::CanvasRect& bounds, window::CanvasPoint start, window::CanvasPoint end, std::uint32_t pen,
             std::uint32_t brush) override;
    void text(window::CanvasPoint at, std::string_view bytes, const window::TextStyle& style) override;
    void textInRect(const window::CanvasRect& rect, std::string_view bytes, const window::TextStyle& style) override;

    std::vector<std::string> calls;
};

class RecordingWindowPort : public window::WindowPort {
public:
    window::Canvas& canvas() override { return recorded; }
    window::CanvasRect clientRect() override { return {0, 0, 400, 300}; }
    void schedulePaint() override { ++paintRequests; }
    void setCaption(const std::string& text) override { captions.push_back(text); }
    void controlAdded(std::uint32_t handle) override { added.push_back(handle); }
    void controlChanged(std::uint32_t handle) override { changed.push_back(handle); }
    void statusBarChanged() override { ++statusChanges; }
    bool moveFrame(int x, int y) override {
        moves.push_back({x, y});
        return frameMoves;
    }
    bool sizeFrame(int w, int h) override {
        sizes.push_back({w, h});
        return true;
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    void post(std::function<void()> call) override { posted.push_back(std::move(call)); }
    void beep() override { ++beeps; }
    void say(const std::string& text) override { said.push_back(text); }
    // Runs the calls posted so far, as the event loop would.
    void runPosted() {
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls) call();
    }

    RecordingCanvas recorded;
    std::vector<std::function<void()>> posted;
    int paintRequests = 0;
    int beeps = 0;
    std::vector<std::string> said;
    std::vector<std::string> captions;
    std::vector<std::uint32_t> added, changed;
    int statusChanges = 0;
    bool frameMoves = true;
    std::vector<std::pair<int, int>> moves, sizes;
    std::chrono::steady_clock::time_point clock{};
};

class RecordingPromptPort : public qel::host::PromptPort {
public:
    std::optional<std::string> openFile(const qel::host::FileDialogRequest& request) override;
    std::optional<std::vector<std::string>> openFiles(const qel::host::FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const qel::host::FileDialogRequest& request) override;
    std::optional<std::string> getText(const qel::host::TextRequest& request) override;
    int messageBox(const qel::host::MessageBoxRequest& request) override;

    // Answers, first queued first given; none when empty (Cancel).
    std::deque<std::optional<std::string>> texts;
    std::deque<std::optional<std::vector<std::string>>> files;
    std::deque<int> boxes;
    // What was asked: "text", "open", "open several", "save".
    std::vector<std::string> asked;
    std::vector<qel::host::TextRequest> textRequests;
    std::vector<qel::host::FileDialogRequest> fileRequests;
    std::vector<qel::host::MessageBoxRequest> boxRequests;
    // Runs while each dialog is open, as messages pumped by a modal loop.
    std::function<void()> whileOpen;

private:
    std::optional<std::vector<std::string>> nextFiles();
};

class WindowHarness : public qel::macro::WindowHandOff {
public:
    WindowHarness();
    Result createWindow(qel::macro::MacroMachine& engine) override;

    // Runs the program from a file as the host's custom-window list does;
    // the window it opened, or null.
    window::CustomViewModel* open(const WindowProgram& program);
    std::uint32_t word(window::CustomViewModel& view, std::uint32_t address);
    std::uint32_t word(window::CustomViewModel& view, const WindowProgram& program, const std::string& label) {
        return word(view, program.address(label));
    }
    std::string text(window::CustomViewModel& view, std::uint32_t address);
    // Closes a window as its frame does; false when it refuses.
    bool close(window::CustomViewModel& view);

    system::TemporaryFolder folder{"custom_window"};
    RecordingPorts ports;
    qel::macro::MacroEngineLibrary library;
    RecordingWindowPort port;
    RecordingPromptPort prompt;
    std::vector<std::unique_ptr<window::CustomViewModel>> views;
    int programs = 0;
};

}  // namespace qel::test::macro
