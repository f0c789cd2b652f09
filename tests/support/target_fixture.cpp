/*
 * Prepares the process-wide core for one test, links it to a simulator in a process of its own and
 * undoes both afterwards. SetUp installs the recording services, the settings file, the event
 * window and the transport library; connect() or connectPty() then starts the simulator and opens
 * the link. The remaining helpers drive the target through the core's exported calls, and need
 * that link. As the core outlives each test, TearDown has to take back the window, the services
 * and the clock it was given.
 */
#include "tests/support/target_fixture.h"

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/loaded_library.h"
#include "tests/support/time_scale.h"

#include <chrono>
#include <dlfcn.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace qel::test {

std::string linkName(const ::testing::TestParamInfo<Link>& info) {
    return info.param == Link::Tcp ? "Tcp" : "SharedMemory";
}

bool bindTransport(std::string& why) {
    // Kept loaded to the end of the process, as the host frees the transport
    // library only after the core: the core's unload still closes the link.
    static void* const transport = openBuiltLibrary("libparlex.so", RTLD_NOW);
    if (!transport) {
        why = ::dlerror();
        return false;
    }
    if (ENV_SetParlexInstance(transport) != 1) {
        why = "the transport library lacks an entry point";
        return false;
    }
    return true;
}

std::uint64_t framesSent() { return core::control::targetControl().link().sentBlocks(); }
void resetFramesSent() { core::control::targetControl().link().resetSentBlocks(); }

// The monitor's protocol belongs to the process, not to the test, so the replaced clock stays
// until this is called with false, as TearDown does.
void fastWaits(bool on) {
    auto& protocol = core::monitor::monitor().context.protocol;
    if (!on) {
        protocol.setTicks(core::monitor::coreTicks());
        return;
    }
    // Each reading moves the clock on by 1000, so a wait of 5000 ticks is over after about five
    // readings. The count is shared, so that copies of the function go on from the same value.
    auto clock = std::make_shared<std::uint32_t>(0);
    protocol.setTicks({[clock] { return *clock += 1000; }, [] {}});
}

void TargetTest::SetUp() {
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    static int serial = 0;
    // The process id and the serial keep apart test programs running side by side and the tests
    // within one program: process 1234 writes qelvar_control_1234_1.ini, then
    // qelvar_control_1234_2.ini.
    iniFile_ = std::filesystem::temp_directory_path() /
               ("qelvar_control_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + ".ini");
    std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\n";
    ENV_SetInitFile(iniFile_.c_str());
    frame_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& m) {
        if (m.id == 0x501) {
            // Recorded before the test's handler runs, so that the handler already finds its own
            // event in events_.
            events_.push_back(std::int32_t(m.lParam));
            if (onEvent_) onEvent_(std::int32_t(m.lParam));
        }
        return win::LResult{0};
    });
    EVT_SetHWND(frame_->handle());
    EVT_RequestMode(1);
    std::string why;
    if (!bindTransport(why)) GTEST_SKIP() << why;
    if (GetParam() == Link::SharedMemory) {
        // Taken before the probe below, which starts a simulator under this same name. The probe
        // runs once for the process, and its result decides for the later shared-memory tests too.
        nameLock_.emplace(kSimulator);
        // Builds whose simulator does not serve the shared-memory link yet.
        static const std::string unavailable = [] {
            std::string reason;
            auto probe = SimProcess::start(kSimulator, {}, reason);
            if (probe && probe->firstLine() != std::string("serving ") + kSimulator) reason = std::string(kSimulator) + " printed: " + probe->firstLine();
            return probe && reason.empty() ? std::string() : reason;
        }();
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    }
    // The firmware files lie next to the simulator, as next to the program.
    core::monitor::monitor().context.hooks.programPath = [] { return binDir() + "/qelvar"; };
    core::errorState().clear();
}

void TargetTest::TearDown() {
    // The simulator has to be gone before the name lock is given up, or the next holder could
    // start a second one under the same name.
    disconnect();
    nameLock_.reset();
    fastWaits(false);
    // The core lets go of the handle first, as the window behind it ends with the next line.
    EVT_SetHWND(nullptr);
    frame_.reset();
    ui::installUiServices(nullptr);
    std::error_code ec;
    std::filesystem::remove(iniFile_, ec);
}

bool TargetTest::startSim(const std::vector<std::string>& options, std::string& host, std::string& port) {
    std::string why;
    const bool shared = GetParam() == Link::SharedMemory;
    std::vector<std::string> args;
    if (!shared) args = {"--tcp", "0"};
    args.insert(args.end(), options.begin(), options.end());
    // Both links print a line once they serve.
    sim_ = SimProcess::start(shared ? kSimulator : "qelvarsim", args, why);
    if (!sim_) {
        ADD_FAILURE() << why;
        return false;
    }
    if (shared && sim_->firstLine() != std::string("serving ") + kSimulator) {
        ADD_FAILURE() << kSimulator << (sim_->firstLine().empty() ? " printed nothing before its wait ran out"
                                                                    : " printed: " + sim_->firstLine());
        return false;
    }
    host = shared ? kSimulator : "127.0.0.1";
    port = "0";
    if (!shared) {
        const auto tcp = sim_->tcpPort();
        if (!tcp) {
            ADD_FAILURE() << "qelvarsim printed: " << sim_->firstLine();
            return false;
        }
        port = std::to_string(*tcp);
    }
    return true;
}

bool TargetTest::connect(const std::vector<std::string>& options, std::int32_t downloadFlag) {
    std::string host;
    std::string port;
    if (!startSim(options, host, port)) return false;
    if (IN1_SetEnv("MONTIVO", 5, downloadFlag) != 1) return false;
    if (IN1_Init(282, host.data(), port.data()) != 1) {
        ADD_FAILURE() << "IN1_Init failed with " << core::errorState().error() << " " << core::errorState().text(0);
        return false;
    }
    if (IN1_init_inter() != 1) {
        ADD_FAILURE() << "IN1_init_inter failed with " << core::errorState().error();
        return false;
    }
    IN1_Reset_BP_Tbl(0, 0xFFFFFFFF);
    IN1_Set_BP_MaxCount(64);
    // Errors left by the steps of connecting must not be taken for those of the test.
    core::errorState().clear();
    return true;
}

void TargetTest::connectPty(std::int32_t timeOut, const std::string& other) {
    // Replaces the settings SetUp wrote. `other` stands before the [PARLEX] heading and so falls
    // into [OTHER]; its last line needs a newline of its own, or the heading would be joined to
    // it.
    std::ofstream(iniFile_) << "[OTHER]\nMonitorDebug=1\n" << other << "[PARLEX]\nPort=0\n";
    std::string why;
    sim_ = SimProcess::start("qelvarsim", {"--pty"}, why);
    ASSERT_TRUE(sim_) << why;
    std::string path = sim_->firstLine();
    ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    char speed[] = "4";
    ASSERT_EQ(IN1_SetEnv("MONTIVO", timeOut, 0), 1);
    ASSERT_EQ(IN1_Init(284, path.data(), speed), 1) << core::errorState().error();
    ASSERT_EQ(IN1_init_inter(), 1) << core::errorState().error();
}

void TargetTest::disconnect() {
    // The link is closed while its other end still runs; only then is the simulator ended.
    IN1_Dis_Connect();
    sim_.reset();
}

std::vector<std::int32_t> TargetTest::eventsSince(std::size_t from) const {
    // A start past the end gives an empty list: with 3 events, from 7 is cut to 3.
    return {events_.begin() + std::ptrdiff_t(std::min(from, events_.size())), events_.end()};
}

bool TargetTest::hasEvent(std::int32_t code, std::size_t from) const {
    const auto e = eventsSince(from);
    return std::find(e.begin(), e.end(), code) != e.end();
}

// A run state that cannot be read ends the wait at once instead of using up the limit. The limit
// grows with the build's time scale, from 30 s to 90 s under AddressSanitizer.
bool TargetTest::waitStopped() {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + scaled(std::chrono::seconds(30));
    const auto since = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    std::int32_t state = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (IN1_Check_run(&state) != 1) {
            ADD_FAILURE() << "the run state could not be read " << since() << " ms into the wait for the stop: error "
                          << core::errorState().error();
            return false;
        }
        if (state == 261) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the target had not stopped after " << since() << " ms (run state " << state << ")";
    return false;
}

void TargetTest::poke(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    // A failed assertion leaves poke alone; the calling test goes on unless it looks for the
    // failure itself.
    ASSERT_EQ(IN1_Put_Mem(address, std::uint32_t(bytes.size()), bytes.data()), 1) << core::errorState().error();
}

std::vector<std::uint8_t> TargetTest::peek(std::uint32_t address, std::uint32_t count) {
    std::vector<std::uint8_t> out(count);
    EXPECT_EQ(IN1_Get_MemNC(address, count, out.data()), 1) << core::errorState().error();
    return out;
}

void TargetTest::writeLoopProgram() {
    // Addresses inside the instructions are stored lowest byte first: 00 20 00 in the call stands
    // for 002000.
    poke(0x1000, {0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00});
    poke(0x2000, {0xDE, 0xDF});
    ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
    ASSERT_EQ(IN1_Put_reg(4, 0), 1);
    ASSERT_EQ(IN1_Put_reg(18, 0), 1);
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
}

std::uint32_t TargetTest::stopAtLine(const char* file, std::uint32_t line, std::uint32_t frameBase) {
    constexpr std::uint32_t kStub = 0x5000;
    constexpr std::int32_t kFrameBaseRegister = 6;
    std::uint32_t at = 0;
    EXPECT_EQ(LOAD_LineToAddr(file, line, &at), 1) << file << ":" << line;
    // JMP.A with the line's address, lowest byte first: 012345 gives CC 45 23 01. These four bytes
    // overwrite what the target held at 005000.
    poke(kStub, {0xCC, std::uint8_t(at), std::uint8_t(at >> 8), std::uint8_t(at >> 16)});
    EXPECT_EQ(IN1_Put_reg(kFrameBaseRegister, static_cast<std::int32_t>(frameBase)), 1);
    // Set before the run starts, since the stub reaches the line at once.
    EXPECT_EQ(IN1_Set_BP(at), 1);
    EXPECT_EQ(IN1_Gb_exe(kStub), 1);
    EXPECT_TRUE(waitStopped());
    std::uint32_t pc = 0;
    EXPECT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, at);
    EXPECT_EQ(IN1_Reset_BP(at), 1);
    return at;
}

}  // namespace qel::test
