/*
 * Assembles tiny programs into module files, runs them through one engine library and checks the
 * return value, the reported errors and the number of engines left alive. Ports that record output
 * and errors stand in for the host, and a fake window part takes over programs that wait for
 * events. A command that finishes or fails must leave no engine behind, while a program handed to
 * a window stays alive until it exits or is released. Ports changed during a test are given to the
 * library again before the next run.
 */
#include "addins/macro/engine/macro_engine_library.h"
#include "platform/system/temporary_files.h"
#include "support/engine_fixture.h"
#include "support/service_numbers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>

namespace qel::test::macro {
namespace {

using qel::macro::MacroEngineLibrary;

// Members are destroyed in reverse order, so the library goes first, while the ports and the
// folder with the module files still exist.
class LifeCycle : public testing::Test {
protected:
    LifeCycle() : folder_("macro_life") { library_.setPorts(ports_.ports); }

    std::string write(const std::string& file, const Bytes& module) {
        const auto path = folder_.path() / file;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is returned. Binary mode keeps module bytes equal to a newline from being
        // translated on Windows.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(module.data()),
                                                     std::streamsize(module.size()));
        return path.string();
    }
    std::string program(const std::string& file, const Assembler& code, std::vector<std::pair<std::string, std::uint32_t>> globals = {}) {
        ModuleBuilder builder;
        builder.loadAddress(code.origin()).image(code.bytes());
        for (const auto& [n, v] : globals) builder.global(n, v);
        return write(file, builder.build());
    }
    // The argument pointers lead into this function's own copy of the strings, which lasts until
    // the call returns. The count is the vector's size, so an empty list runs the program with
    // argc 0.
    int command(const std::string& path, std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return library_.loadMacroCommand(path.c_str(), int(argv.size()), argv.data());
    }

    system::TemporaryFolder folder_;
    RecordingPorts ports_;
    MacroEngineLibrary library_;
};

// The result word at address 0 starts as the argument count: a bare HALT with three arguments
// succeeds, with none it fails. A program may overwrite the word. An exit code counts the other
// way round, 0 being success, so exit 3 fails although one argument was passed.
TEST_F(LifeCycle, ACommandSucceedsByItsResultWord) {
    Assembler halt;
    halt.plain(HALT);
    Assembler writesZero;
    writesZero.withImmediate(MOV, 4, Operand::absolute(0), 0);
    writesZero.plain(HALT);
    Assembler writesFive;
    writesFive.withImmediate(MOV, 4, Operand::absolute(0), 5);
    writesFive.plain(HALT);
    Assembler divides;
    // Nothing loads register 1 first, so the division relies on it starting at zero.
    divides.single(DIV, 4, Operand::r(1));
    Assembler badAddress;
    badAddress.toRegister(MOV, 4, 0, Operand::absolute(0x50000));
    badAddress.plain(HALT);
    // This program never ends by itself; only the exception thrown from the poll port gets it out
    // of the loop.
    Assembler loops;
    loops.mark("top");
    loops.jumpTo(JMP, "top");
    const auto exits = [](std::uint32_t code) {
        Assembler a;
        a.withImmediate(MOV, 4, Operand::r(0), code);
        a.callService(INT, kExit, {Operand::r(0)});
        a.plain(HALT);
        a.serviceRoutine(INT, kExit);
        return a;
    };
    const struct {
        const char* what;
        Assembler code;
        std::vector<std::string> args;
        int result;
        std::int32_t error;  // the last error the host was given, 0 for none
        bool pollThrows = false;  // a port fails with an exception
    } cases[] = {
        {"HALT with argc 3", halt, {"x", "a", "b"}, 1, 0},
        {"HALT with argc 0", halt, {}, 0, 0},
        {"wrote 0", writesZero, {"x"}, 0, 0},
        {"wrote 5", writesFive, {"x"}, 1, 0},
        {"exit 0", exits(0), {"x"}, 1, 0},
        {"exit 3", exits(3), {"x"}, 0, 0},
        {"division by zero", divides, {"x"}, 0, qel::macro::kErrorCancelled},
        {"address error", badAddress, {"x"}, 0, qel::macro::kErrorCancelled},
        {"out of memory in a port", loops, {"x"}, 0, qel::macro::kErrorCancelled, true},
    };
    for (const auto& c : cases) {
        ports_.errors.clear();
        // Set anew for each case, so that a throwing poll cannot carry over into a later one.
        ports_.onPoll = c.pollThrows ? std::function<void()>([] { throw std::bad_alloc(); }) : nullptr;
        const auto path = program("case.p", c.code);
        EXPECT_EQ(command(path, c.args), c.result) << c.what;
        EXPECT_EQ(ports_.errors.empty() ? 0 : ports_.errors.back(), c.error) << c.what;
        EXPECT_EQ(library_.liveEngines(), 0u) << c.what;
    }
    // The library is shared by the whole table, so its count adds up: argc 3, wrote 5 and exit 0
    // are the three successes.
    EXPECT_EQ(library_.GetRunCount(), 3u);
}

TEST_F(LifeCycle, NamesSlotZeroAfterTheFile) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/macros/sum.p", "sum"}, {"C:\\macros\\sum.p", "sum"}, {"x", ""}, {"dir/ab", ""}, {"s.p", "s"}};
    for (const auto& c : cases) EXPECT_EQ(qel::macro::commandName(c.path), c.name) << c.path;

    // The program sees its argument count and vector.
    Assembler a;
    a.toRegister(MOV, 4, 1, Operand::absolute(4));  // argv[0]
    a.toRegister(MOV, 1, 2, Operand::at(1));        // its first letter
    // The letter replaces the argument count of 3 as the result word.
    a.withRegister(MOV, 4, Operand::absolute(0), 2);
    a.plain(HALT);
    const auto path = program("sum.p", a);
    EXPECT_EQ(command(path, {"ignored", "1", "2"}), 1);
    EXPECT_EQ(library_.GetRunCount(), 1u);  // 's' is not zero
}

TEST_F(LifeCycle, FailsALoadThatFails) {
    EXPECT_EQ(command((folder_.path() / "missing.p").string(), {"x"}), 0);
    EXPECT_NE(ports_.output.find("Can not open macro"), std::string::npos);
    EXPECT_EQ(library_.liveEngines(), 0u);
}

// Accepts up to ten windows, then refuses. A refused engine is still counted and stored in taken,
// so after a refusal that pointer must not be followed.
class RecordingWindow : public qel::macro::WindowHandOff {
public:
    Result createWindow(MacroMachine& engine) override {
        ++calls;
        taken = &engine;
        if (open >= 10) return {0, qel::macro::kErrorTooManyWindows};
        ++open;
        return {1, 0};
    }
    int calls = 0;
    int open = 0;
    MacroMachine* taken = nullptr;
};

TEST_F(LifeCycle, HandsAWaitingProgramToAWindow) {
    Assembler waits;
    waits.windowPrologue();
    const auto path = program("win.p", waits);

    // Without a window part the hand-off fails and says so.
    EXPECT_EQ(command(path, {"x"}), 0);
    EXPECT_EQ(ports_.errors.back(), qel::macro::kErrorCannotCreateWindow);
    EXPECT_EQ(library_.liveEngines(), 0u);

    RecordingWindow window;
    ports_.ports.window = &window;
    library_.setPorts(ports_.ports);
    EXPECT_EQ(command(path, {"x"}), 1);
    EXPECT_EQ(library_.liveEngines(), 1u);
    ASSERT_NE(window.taken, nullptr);
    EXPECT_TRUE(window.taken->state().WindowCreated);
    EXPECT_EQ(library_.PendingWindowEngine, nullptr);

    // Pretends that all ten windows are open. The refused program's engine is released, and the
    // one already handed over stays alive.
    window.open = 10;
    EXPECT_EQ(command(path, {"x"}), 0);
    EXPECT_EQ(ports_.errors.back(), qel::macro::kErrorTooManyWindows);
    EXPECT_EQ(library_.liveEngines(), 1u);
}

TEST_F(LifeCycle, ReleasesAWindowProgramThatEndsOnlyAfterItsRun) {
    // The timer handler exits the program.
    Assembler code;
    code.windowPrologue();
    code.mark("timer");
    code.immediate(ENTER, 4, 0);
    code.callService(INT, kExit, {Operand::r(0)});
    code.mark("timer_end");
    code.plain(RET);
    code.serviceRoutine(INT, kExit);
    code.mark("_Handle");
    for (int i = 0; i < 19; ++i) code.word(0);
    code.mark("block");
    code.space(64);
    Bytes image = code.bytes();
    // The table has one four-byte slot per code, 0 to 18, so code 17 lies 68 bytes in. Subtracting
    // the origin turns the address into an image index; the handler's address is then stored low
    // byte first, 0x1234 as 34 12 00 00.
    const std::uint32_t slot = code.address("_Handle") + 4 * 17 - code.origin();
    for (int i = 0; i < 4; ++i) image[slot + std::size_t(i)] = std::uint8_t(code.address("timer") >> (8 * i));
    const auto path = write("ends.p", ModuleBuilder()
                                          .image(image)
                                          .function("_timer", code.address("timer"), code.address("timer_end"))
                                          .global("_Handle", code.address("_Handle"))
                                          .global("_HandleMsgBlock", code.address("block"))
                                          .global("_HandleMsgBlockPre", code.address("block") + 32)
                                          .build());
    RecordingWindow window;
    ports_.ports.window = &window;
    library_.setPorts(ports_.ports);
    library_.loadMacroFile(path.c_str());
    ASSERT_EQ(library_.liveEngines(), 1u);
    MacroMachine* engine = window.taken;
    // The delivery still reports success although the handler exits the program: the engine is
    // released once the run is over. From then on the pointer serves only as a key for look-ups,
    // which must fail.
    EXPECT_EQ(library_.deliverMessage(engine, 17), 1);
    EXPECT_NE(ports_.output.find("You should not use the exit function"), std::string::npos);
    EXPECT_EQ(library_.liveEngines(), 0u);
    EXPECT_FALSE(library_.alive(engine));
    EXPECT_EQ(library_.deliverMessage(engine, 17), 0);
}

TEST_F(LifeCycle, KeepsAtMostThirtyTwoEnginesAlive) {
    std::vector<std::shared_ptr<MacroMachine>> engines;
    for (std::size_t i = 0; i < qel::macro::kMaxLiveEngines; ++i) engines.push_back(library_.createEngine());
    EXPECT_EQ(library_.createEngine(), nullptr);
    EXPECT_EQ(ports_.errors.back(), qel::macro::kErrorNestTooDeep);
    // The vector still holds a shared pointer to this engine, so the limit counts what the library
    // has registered, not which objects still exist.
    library_.release(engines.back().get());
    EXPECT_NE(library_.createEngine(), nullptr);
}

}  // namespace
}  // namespace qel::test::macro
