// Any bytes as a macro module, run as the host runs a program file: loaded
// by the engine library from a folder the programs may open files in, run
// under a bound on its steps over a core made of memory, and, when it opens
// a window, handed to a window model without a screen that takes a paint,
// a key, a click and a few messages with codes from the input's last bytes.
// Loader, machine, services (INT 0-105) and window services (INT 200-316)
// must refuse or run every input without reading or writing outside their
// buffers, and always end.
#include "addins/macro/engine/macro_engine_library.h"
#include "addins/macro/engine/macro_machine.h"
#include "addins/macro/window/custom_view_model.h"
#include "addins/macro/window/window_services.h"
#include "fuzz/macro_core_double.h"
#include "host/frame/commands/prompt_port.h"
#include "platform/system/temporary_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace qel::macro;
namespace w = qel::macro::window;

// Output is dropped; input lines never come.
class QuietScript : public ScriptPort {
public:
    void puts(std::string_view) override {}
    void echoOn() override {}
    void echoOff() override {}
    std::optional<std::string> gets() override { return std::nullopt; }
};

// The stop button is pressed after a few looks, so every run ends.
class StopSoon : public StopPoll {
public:
    bool stopPressed() override { return ++polls_ > 3; }
    void rearm() { polls_ = 0; }

private:
    int polls_ = 0;
};

// A second passes at every look, so the slow poll of a program that turned
// polling off comes at once.
class FastClock : public ClockPort {
public:
    std::uint32_t tickCount() override { return tick_ += 1000; }
    LocalTime now() override { return {}; }
    void pause(std::uint32_t) override {}

private:
    std::uint32_t tick_ = 0;
};

// Draws nowhere; text is 8 by 16 a character.
class BlankCanvas : public w::Canvas {
public:
    w::FontMetrics measure(const w::CanvasFont&) override { return {8, 16}; }
    void erase() override {}
    void fillRect(const w::CanvasRect&, std::uint32_t) override {}
    void frameRect(const w::CanvasRect&, std::uint32_t) override {}
    void invertRect(const w::CanvasRect&) override {}
    void line(w::CanvasPoint, w::CanvasPoint, std::uint32_t) override {}
    void arc(const w::CanvasRect&, w::CanvasPoint, w::CanvasPoint, std::uint32_t) override {}
    void pie(const w::CanvasRect&, w::CanvasPoint, w::CanvasPoint, std::uint32_t, std::uint32_t) override {}
    void text(w::CanvasPoint, std::string_view, const w::TextStyle&) override {}
    void textInRect(const w::CanvasRect&, std::string_view, const w::TextStyle&) override {}
};

class BlankWindow : public w::WindowPort {
public:
    w::Canvas& canvas() override { return canvas_; }
    w::CanvasRect clientRect() override { return {0, 0, 400, 300}; }

private:
    BlankCanvas canvas_;
};

// Every dialog is cancelled.
class CancelPrompts : public qel::host::PromptPort {
public:
    std::optional<std::string> openFile(const qel::host::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::vector<std::string>> openFiles(const qel::host::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const qel::host::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> getText(const qel::host::TextRequest&) override { return std::nullopt; }
    int messageBox(const qel::host::MessageBoxRequest&) override { return 0; }
};

// Opens the window a program asks for, as the host's window list does.
class Windows : public WindowHandOff {
public:
    explicit Windows(MacroEngineLibrary& library) : library_(library) {}
    Result createWindow(MacroMachine&) override {
        if (view) return {0, kErrorTooManyWindows};
        auto opened = std::make_unique<w::CustomViewModel>(library_, window_, prompts_);
        std::shared_ptr<MacroMachine> engine = std::move(library_.PendingWindowEngine);
        if (!opened->attach(engine)) return {0, kErrorCannotCreateWindow};
        view = std::move(opened);
        return {1, 0};
    }
    std::unique_ptr<w::CustomViewModel> view;

private:
    MacroEngineLibrary& library_;
    BlankWindow window_;
    CancelPrompts prompts_;
};

// A folder programs may open files in, with one file to read.
const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        // Removed when the run ends, as the input file is.
        static const qel::system::TemporaryFolder made("qelvar-macro-fuzz-");
        if (!made) std::abort();
        std::ofstream(made.path() / "data.txt") << "first line\nsecond line\n";
        return made.path();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietScript script;
    static StopSoon stop;
    static SilentHost host;
    static FastClock clock;
    static EngineSettings settings;
    static MacroEngineLibrary library;
    static Windows windows(library);
    static const bool installed = [] {
        w::installWindowServices();
        settings.fileRoots = {folder().string()};
        settings.startFolder = folder().string();
        EnginePorts ports;
        ports.script = &script;
        ports.stop = &stop;
        ports.host = &host;
        ports.clock = &clock;
        ports.window = &windows;
        ports.core = &qel::fuzz::macroCoreDouble();
        ports.settings = &settings;
        library.setPorts(ports);
        return true;
    }();
    (void)installed;
    qel::fuzz::resetMacroCoreDouble();

    const auto program = folder() / "fuzz.p";
    {
        std::ofstream out(program, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    stop.rearm();
    library.loadMacroFile(program.c_str());
    if (auto& view = windows.view) {
        stop.rearm();
        view->paint();
        stop.rearm();
        view->onKeyDown(0x41, 1, 0);
        stop.rearm();
        view->onMouse(w::kMsgLButtonDown, 1, 10, 10);
        // A few window messages with codes taken from the input's last bytes.
        for (std::size_t i = 0; i < 4 && i < size && view->hasProgram(); ++i) {
            stop.rearm();
            MacroMachine* engine = view->engine();
            const std::uint32_t pre = engine->GetMsgBlockPreAddress();
            if (pre) engine->WriteMemory(pre, data[size - 1 - i], 4);
            library.deliverMessage(engine, data[size - 1 - i] % 20);
        }
        view->detach();
        view.reset();
    }
    return 0;
}
