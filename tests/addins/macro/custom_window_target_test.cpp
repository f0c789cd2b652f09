// A custom window's program against qelvarsim: the built libraries in a
// command-language session, the program's window a model on a recording
// canvas. A stop reaches the program as code 5, a button as code 1.
#include "addins/macro/library/macro_library.h"
#include "platform/window/target_turn.h"
#include "support/service_numbers.h"
#include "support/window_fixture.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/targetgui/transcripts/transcript_session.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <fstream>

namespace qel::test::macro {
namespace {

constexpr std::uint32_t kButtonId = 7;

// Gives the waiting program of the session's engine library its window.
class SessionWindow : public qel::macro::WindowHandOff {
public:
    Result createWindow(qel::macro::MacroMachine&) override {
        auto& engines = qel::macro::macroLibrary().engines();
        view = std::make_unique<window::CustomViewModel>(engines, port, prompt);
        std::shared_ptr<qel::macro::MacroMachine> engine = std::move(engines.PendingWindowEngine);
        return view->attach(engine) ? Result{1, 0} : Result{0, qel::macro::kErrorCannotCreateWindow};
    }
    RecordingWindowPort port;
    RecordingPromptPort prompt;
    std::unique_ptr<window::CustomViewModel> view;
};

// The session against the simulator, its windows given to the view model,
// and the Dulo program's counter.
class CustomWindowTarget : public testing::Test {
protected:
    void SetUp() override {
        session.buildProgram = [](const std::filesystem::path& folder) {
            return host::test::buildDuloProgram(folder).has_value();
        };
        std::string why;
        if (!session.start(QELVAR_LIB_DIR "/libqelvardll.so", why)) {
            // Only a machine without the compiler skips: any other failure
            // to start is the fault a case must show.
            FAIL() << why;
        }
        qel::macro::macroLibrary().setWindowHandOff(&windows);
        counter = std::uint32_t(std::stoul(session.fill("${counter}"), nullptr, 16));
    }
    void TearDown() override {
        if (windows.view) windows.view->detach();
        qel::macro::macroLibrary().setWindowHandOff(nullptr);
    }
    // Reads the counter through the core, as the host's own windows do: 1
    // when the read got its reply.
    int readCounter(std::uint8_t (&bytes)[4]) {
        void* core = ::dlopen(QELVAR_LIB_DIR "/libqelvardll.so", RTLD_NOW | RTLD_NOLOAD);
        if (!core) return -1;
        using GetMem = int (*)(std::uint32_t, std::uint32_t, std::uint8_t*);
        const auto read = reinterpret_cast<GetMem>(::dlsym(core, "IN1_Get_MemNC"));
        const int result = read ? read(counter, 4, bytes) : -1;
        ::dlclose(core);
        return result;
    }

    TranscriptSession session;
    SessionWindow windows;
    std::uint32_t counter = 0;
};

TEST_F(CustomWindowTarget, ReadsTheCounterAtAStopAndWritesItFromAButton) {

    std::vector<HandlerSpec> handlers{
        {2, {{INT, 220, {10u, 10u, 90u, 40u, std::string("Write"), kButtonId}}}},
        {5, {{INT, kWaitStop, {}},
             {INT, kRead, {counter, 4u, At{"buffer"}}},
             {INT, 202, {std::string("counter=%d event %d"), WordAt{"buffer"}, WordAt{WindowProgram::word(5, 0)}}}}},
        {1, {{INT, kWrite, {counter, 4u, At{WindowProgram::word(18, 0)}}}}},
    };
    const WindowProgram program({{INT, kSetPc, {host::test::kDuloMain}},
                                 {INT, kSetBreak, {host::test::kDuloSub}},
                                 {INT, kGoBreak, {}}},
                                handlers);
    std::ofstream(session.folder() / "gauge.p", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.module.data()), std::streamsize(program.module.size()));
    session.type("macro gauge");
    session.type("gauge");
    ASSERT_NE(windows.view, nullptr);
    window::CustomViewModel& view = *windows.view;
    ASSERT_TRUE(view.hasProgram());

    // The loop stops at its breakpoint; the stop event reaches the program,
    // which reads the counter from the target and prints it.
    const auto printed = [&](const std::string& text) {
        const auto& drawn = windows.port.recorded.calls;
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const std::string& call) { return call.find("'" + text + "'") != std::string::npos; });
    };
    view.onHostEvent(1002);
    const std::string first = windows.port.recorded.calls.empty() ? "" : windows.port.recorded.calls.back();
    EXPECT_NE(first.find(" event 1002'"), std::string::npos) << first;

    // The button writes 42, and the simulator has it.
    view.engine()->WriteMemory(program.address(WindowProgram::word(18, 0)), 42, 4);
    ASSERT_EQ(windows.port.added.size(), 1u);
    view.onCommand(kButtonId, qel::macro::window::BN_CLICKED, windows.port.added[0]);
    std::uint8_t bytes[4] = {};
    EXPECT_EQ(readCounter(bytes), 1);
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, 42);
    view.onHostEvent(1002);
    EXPECT_TRUE(printed("counter=42 event 1002")) << testing::PrintToString(windows.port.recorded.calls);
}

// The window's program begins a command in one message's handler and sends
// it in a later one's: that command went with the first message, so the
// send sends nothing and the program reads no reply, and the next command
// on the target still reads its own.
TEST_F(CustomWindowTarget, AHandlerCannotSendTheCommandAnEarlierHandlerBegan) {
    static constexpr std::uint32_t kResetVector = ('1' << 8) | 'F';
    const std::vector<HandlerSpec> handlers{
        {2, {{INT, 220, {10u, 10u, 90u, 40u, std::string("Begin"), kButtonId}}}},
        {1, {{INT, 60, {kResetVector}}}},
        {5, {{INT, 63, {}}, {INT, 64, {At{"buffer"}}}, {INT, 202, {std::string("state=%c"), WordAt{"buffer"}}}}},
    };
    const WindowProgram program({}, handlers);
    std::ofstream(session.folder() / "split.p", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.module.data()), std::streamsize(program.module.size()));
    session.type("macro split");
    session.type("split");
    ASSERT_NE(windows.view, nullptr);
    window::CustomViewModel& view = *windows.view;
    ASSERT_TRUE(view.hasProgram());
    ASSERT_EQ(windows.port.added.size(), 1u);

    // Each message as the window's loop delivers it.
    {
        const win::EventDelivery click;
        view.onCommand(kButtonId, qel::macro::window::BN_CLICKED, windows.port.added[0]);
    }
    {
        const win::EventDelivery event;
        view.onHostEvent(1002);
    }
    const auto& drawn = windows.port.recorded.calls;
    const auto state = std::find_if(drawn.begin(), drawn.end(),
                                    [](const std::string& call) { return call.find("'state=") != std::string::npos; });
    ASSERT_NE(state, drawn.end()) << testing::PrintToString(drawn);
    EXPECT_NE(state->find("'state={'"), std::string::npos) << *state;

    std::uint8_t bytes[4] = {};
    EXPECT_EQ(readCounter(bytes), 1) << "the next command read another's reply";
}

}  // namespace
}  // namespace qel::test::macro
