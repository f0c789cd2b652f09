/*
 * Records what a window does and runs programs through the macro library. WindowHarness::open
 * writes the module to a temporary file and loads it; during that load the hand-off reaches
 * createWindow, which takes the pending engine and attaches it to a new view model. The view
 * models share one window port and one prompt port, so the recordings of several windows mix. A
 * closed window leaves an empty slot in views, which both open and createWindow take into account.
 */
#include "window_fixture.h"

#include "addins/macro/window/window_services.h"

#include <cstdio>
#include <fstream>

namespace qel::test::macro {
namespace {

// Pads to six digits, so 255 gives "#0000ff"; a value above 0xffffff prints up to eight digits,
// which still fits the buffer.
std::string hex(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

std::string rect(const window::CanvasRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string point(window::CanvasPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Gives for example "#000000 on #ffffff opaque font 1/16b". The height is the one the style asks
// for, so it can be 0 or negative, not the measured cell.
std::string style(const window::TextStyle& s) {
    return hex(s.text) + " on " + hex(s.background) + (s.opaque ? " opaque" : " transparent") + " font " +
           std::to_string(s.font.face) + "/" + std::to_string(s.font.height) + (s.font.bold ? "b" : "") +
           (s.font.italic ? "i" : "");
}

}  // namespace

// Works from the magnitude of the height: -20 and 20 both give a cell 10 wide and 20 high. An odd
// height rounds the width down, 15 to 7.
window::FontMetrics RecordingCanvas::measure(const window::CanvasFont& font) {
    if (font.height == 0) return {8, 16};
    const int h = font.height < 0 ? -font.height : font.height;
    return {h / 2, h};
}

void RecordingCanvas::erase() { calls.push_back("erase"); }
void RecordingCanvas::fillRect(const window::CanvasRect& r, std::uint32_t c) {
    calls.push_back("fill " + rect(r) + " " + hex(c));
}
void RecordingCanvas::frameRect(const window::CanvasRect& r, std::uint32_t c) {
    calls.push_back("frame " + rect(r) + " " + hex(c));
}
void RecordingCanvas::invertRect(const window::CanvasRect& r) { calls.push_back("invert " + rect(r)); }
void RecordingCanvas::line(window::CanvasPoint from, window::CanvasPoint to, std::uint32_t pen) {
    calls.push_back("line " + point(from) + " " + point(to) + " " + hex(pen));
}
void RecordingCanvas::arc(const window::CanvasRect& b, window::CanvasPoint s, window::CanvasPoint e, std::uint32_t pen) {
    calls.push_back("arc " + rect(b) + " " + point(s) + " " + point(e) + " " + hex(pen));
}
void RecordingCanvas::pie(const window::CanvasRect& b, window::CanvasPoint s, window::CanvasPoint e, std::uint32_t pen,
                          std::uint32_t brush) {
    calls.push_back("pie " + rect(b) + " " + point(s) + " " + point(e) + " " + hex(pen) + " " + hex(brush));
}
void RecordingCanvas::text(window::CanvasPoint at, std::string_view bytes, const window::TextStyle& s) {
    calls.push_back("text " + point(at) + " '" + std::string(bytes) + "' " + style(s));
}
// The line starts with "output", not "text", so a test can tell text in a rectangle from text at a
// point.
void RecordingCanvas::textInRect(const window::CanvasRect& r, std::string_view bytes, const window::TextStyle& s) {
    calls.push_back("output " + rect(r) + " '" + std::string(bytes) + "' " + style(s));
}

// whileOpen runs before the queue is looked at, so the callback can still queue the answer to the
// dialog it runs in. A queued nullopt is used up like any answer and reads as Cancel.
std::optional<std::vector<std::string>> RecordingPromptPort::nextFiles() {
    if (whileOpen) whileOpen();
    if (files.empty()) return std::nullopt;
    auto answer = files.front();
    files.pop_front();
    return answer;
}

// The request is recorded before nextFiles runs whileOpen, so the callback can already see it. One
// queue entry is used up and its first path returned; an empty list counts as Cancel.
std::optional<std::string> RecordingPromptPort::openFile(const qel::host::FileDialogRequest& request) {
    asked.push_back("open");
    fileRequests.push_back(request);
    const auto answer = nextFiles();
    if (!answer || answer->empty()) return std::nullopt;
    return answer->front();
}

// Unlike in openFile, an empty list is passed on as it is and stays distinct from Cancel.
std::optional<std::vector<std::string>> RecordingPromptPort::openFiles(const qel::host::FileDialogRequest& request) {
    asked.push_back("open several");
    fileRequests.push_back(request);
    return nextFiles();
}

std::optional<std::string> RecordingPromptPort::saveFile(const qel::host::FileDialogRequest& request) {
    asked.push_back("save");
    fileRequests.push_back(request);
    const auto answer = nextFiles();
    if (!answer || answer->empty()) return std::nullopt;
    return answer->front();
}

std::optional<std::string> RecordingPromptPort::getText(const qel::host::TextRequest& request) {
    asked.push_back("text");
    textRequests.push_back(request);
    if (whileOpen) whileOpen();
    if (texts.empty()) return std::nullopt;
    auto answer = texts.front();
    texts.pop_front();
    return answer;
}

// With no answer queued the result is 0.
int RecordingPromptPort::messageBox(const qel::host::MessageBoxRequest& request) {
    asked.push_back("box");
    boxRequests.push_back(request);
    if (whileOpen) whileOpen();
    if (boxes.empty()) return 0;
    const int answer = boxes.front();
    boxes.pop_front();
    return answer;
}

WindowHarness::WindowHarness() {
    // As the library does when it binds.
    window::installWindowServices();
    // Set before setPorts, so the ports the library is given already name this harness as the
    // window hand-off.
    ports.ports.window = this;
    library.setPorts(ports.ports);
}

qel::macro::WindowHandOff::Result WindowHarness::createWindow(qel::macro::MacroMachine&) {
    std::size_t open = 0;
    // Slots of closed windows are null and do not count towards the limit.
    for (const auto& view : views) open += view ? 1 : 0;
    if (open >= window::kMaxOpenWindows) return {0, qel::macro::kErrorTooManyWindows};
    auto view = std::make_unique<window::CustomViewModel>(library, port, prompt);
    // The engine comes from the library's pending pointer, which carries ownership, and not from
    // the reference passed in. The limit check above returns before this and leaves that pointer
    // alone.
    std::shared_ptr<qel::macro::MacroMachine> engine = std::move(library.PendingWindowEngine);
    // When attach refuses, the new view is destroyed and views does not grow, so open returns
    // null.
    if (!view->attach(engine)) return {0, qel::macro::kErrorCannotCreateWindow};
    views.push_back(std::move(view));
    return {1, 0};
}

window::CustomViewModel* WindowHarness::open(const WindowProgram& program) {
    const auto path = folder.path() / ("program" + std::to_string(programs++) + ".p");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before loadMacroFile reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.module.data()), std::streamsize(program.module.size()));
    // close empties slots without removing them, so a larger size afterwards means that this load
    // opened a window, and the newest one is last.
    const std::size_t before = views.size();
    library.loadMacroFile(path.c_str());
    return views.size() > before ? views.back().get() : nullptr;
}

// 0xDEADBEEF stands for a view without an engine; a memory word of that value looks the same.
std::uint32_t WindowHarness::word(window::CustomViewModel& view, std::uint32_t address) {
    return view.engine() ? view.engine()->ReadMemory(address, 4) : 0xDEADBEEF;
}

std::string WindowHarness::text(window::CustomViewModel& view, std::uint32_t address) {
    return view.engine() ? view.engine()->readText(address, 2048) : std::string();
}

// Refuses while a handler is busy and changes nothing then. Otherwise the harness destroys the
// view it holds, so the reference passed in and the pointer from open must not be used after a
// true result.
bool WindowHarness::close(window::CustomViewModel& view) {
    if (view.handlerBusy()) return false;
    view.detach();
    for (auto& held : views) {
        if (held.get() == &view) held.reset();
    }
    return true;
}

}  // namespace qel::test::macro
