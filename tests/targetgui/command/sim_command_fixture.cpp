/*
 * Connects the core to a freshly started simulator process for each test and undoes this
 * afterwards. SetUp hands the transport library to the core, starts the process, passes its TCP
 * port to the connection calls and then prepares symbols and expressions, so each step relies on
 * the ones before it. The memory, assembly and wait helpers then go through that connection. The
 * console listener and stopAfterLines share stopAt_ to end a command after a given amount of
 * output.
 */
#include "sim_command_fixture.h"

#include "host/frame/app/run_state.h"
#include "targetgui/command/core_functions.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qel::test {
namespace {

// The cast to F is unchecked, so F must match the export's real signature. A name that is not
// exported gives null, which a caller has to test before an optional call.
template <class F>
F coreEntry(const char* name) {
    return reinterpret_cast<F>(::dlsym(coreLibrary(), name));
}

using targetgui::core;

// The assembler-level front end while the core lacks it: the full front end
// at the same radix, which reads plain numbers the same way.
int standInAsmEval(const char* text, int radix, int symbolFirst, std::int32_t* value) {
    // Starts at zero so that the copy below is defined even if a failed evaluation writes nothing.
    std::uint32_t result = 0;
    const int done = core().EXP_Eval(text, radix, symbolFirst, &result);
    *value = static_cast<std::int32_t>(result);
    return done;
}

}  // namespace

void SimCommandTest::SetUp() {
    CommandTest::SetUp();
    // Static, so the library is opened once per test process and later tests reuse the handle.
    static void* const transport =
        ::dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    ASSERT_TRUE(transport) << ::dlerror();
    ASSERT_EQ(coreEntry<std::int32_t (*)(void*)>("ENV_SetParlexInstance")(transport), 1);
    std::string why;
    sim_ = SimProcess::start("qelvarsim", simOptions(), why);
    ASSERT_TRUE(sim_) << why;
    const auto port = sim_->tcpPort();
    ASSERT_TRUE(port) << sim_->firstLine();
    // IN1_Init takes non-const char pointers, hence local strings with writable buffers.
    std::string host = "127.0.0.1";
    std::string portText = std::to_string(*port);
    ASSERT_EQ(coreEntry<int (*)(const char*, std::int32_t, std::int32_t)>("IN1_SetEnv")("MONTIVO", 5, 0), 1);
    ASSERT_EQ(coreEntry<int (*)(std::int32_t, char*, char*)>("IN1_Init")(282, host.data(), portText.data()), 1)
        << error();
    ASSERT_EQ(coreEntry<int (*)()>("IN1_init_inter")(), 1) << error();
    ASSERT_EQ(coreEntry<std::int32_t (*)()>("LOAD_Init")(), 1);
    if (!core().EXP_ASM_Eval) core().EXP_ASM_Eval = standInAsmEval;
    // The host starts the full expression grammar at start-up.
    if (auto init = coreEntry<void (*)()>("EXP_Init")) init();
    // No target events reach the host here, so its cached run state would
    // be an earlier test's.
    host::runStateCache().reset();
    window_ = win::windowRegistry().registerWindow([](const win::WindowMessage&) { return win::LResult{0}; });
    // Text may arrive in pieces, so newlines are counted over everything accumulated since this
    // listener was set. Resetting stopAt_ to -1 makes each request fire once.
    console_->setListener([this, previous = std::string()](std::string_view text) mutable {
        previous.append(text);
        if (stopAt_ >= 0 && std::count(previous.begin(), previous.end(), '\n') >= stopAt_) {
            stopAt_ = -1;
            console_->setBusy(false);
            win::postMessage(window_->handle(), 0x400, 0, 0);
        }
        appendOutput(text);
    });
    clearError();
}

void SimCommandTest::TearDown() {
    // TearDown also runs after a SetUp that failed part way. Disconnecting comes before
    // sim_.reset(), while the process still exists.
    if (auto disconnect = coreEntry<int (*)()>("IN1_Dis_Connect")) disconnect();
    if (auto inval = coreEntry<void (*)()>("LOAD_Inval")) inval();
    sim_.reset();
    window_.reset();
    CommandTest::TearDown();
}

void SimCommandTest::poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(core().IN1_Put_Mem(address, static_cast<std::uint32_t>(bytes.size()), bytes.data()), 1);
}

std::vector<std::uint8_t> SimCommandTest::peek(std::uint32_t address, std::uint32_t count) {
    std::vector<std::uint8_t> out(count);
    EXPECT_EQ(core().IN1_Get_MemNC(address, count, out.data()), 1);
    return out;
}

// ASM_MakeAsm moves `address` past each line it assembles, so the next line follows directly. A
// failing line is reported without ending the loop.
std::uint32_t SimCommandTest::assemble(std::uint32_t address, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        EXPECT_EQ(core().ASM_MakeAsm(&address, line.c_str()), 1) << line << ": " << error();
    }
    return address;
}

bool SimCommandTest::waitStopped() {
    using CheckRun = int (*)(std::int32_t*);
    const auto check = coreEntry<CheckRun>("IN1_Check_run");
    // 500 polls with 2 ms sleeps give a limit of roughly one second.
    for (int i = 0; i < 500; ++i) {
        std::int32_t state = 0;
        if (check(&state) && state == 261) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void SimCommandTest::stopAfterLines(int lines) {
    console_->setBusy(true);
    stopAt_ = lines;
}

}  // namespace qel::test
