// The built macro engine library in a session with the built core, command
// language and transport, connected to qelvarsim, with a Dulo program
// loaded: macro commands typed into the script console run modules of the
// test's builder against the simulated target.
#include "support/module_builder.h"
#include "support/service_numbers.h"
#include "support/service_program.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/targetgui/transcripts/transcript_session.h"
#include "platform/window/window_registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace qel::test::macro {
namespace {

constexpr std::uint32_t kData = 0x20000;

class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<TranscriptSession>();
        session_->buildProgram = [this](const std::filesystem::path& folder) {
            return host::test::buildDuloProgram(folder, moreC_).has_value();
        };
        std::string why;
        if (!session_->start(QELVAR_LIB_DIR "/libqelvardll.so", why)) {
            FAIL() << why;
        }
        std::ofstream(session_->folder() / "qelvar.ini", std::ios::app)
            << "[MacroEngine]\nSystemCommands=echo\n";
    }
    void TearDown() override { session_.reset(); }

    // Saves the module as "<name>.p", makes it a macro and types the line.
    // With `errorVariable`, the label of that name is the program's macro_err.
    std::string run(const std::string& name, const Assembler& code, const std::string& arguments = "",
                    const std::string& errorVariable = "") {
        ModuleBuilder builder;
        builder.loadAddress(code.origin()).image(code.bytes());
        if (!errorVariable.empty()) builder.global("macro_err", code.address(errorVariable));
        const Bytes module = builder.build();
        std::ofstream(session_->folder() / (name + ".p"), std::ios::binary)
            .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
        session_->type("macro " + name);
        return session_->type(name + (arguments.empty() ? "" : " " + arguments));
    }

    std::unique_ptr<TranscriptSession> session_;
    std::string moreC_;  // C text the program holds besides its own
};

// The program's unit also names a typedef, which only that unit's scope
// knows, and a function of its own at kGauged.
constexpr std::uint32_t kGauged = 0x10040;
class EndToEndWithTypedef : public EndToEnd {
protected:
    EndToEndWithTypedef() { moreC_ = "typedef unsigned short u16;\nu16 gauge = 513;\n"
                                    "__attribute__((aligned(64))) int gauged(void) { return gauge; }\n"; }
};

TEST_F(EndToEnd, BreaksAtASubroutineAndWaitsForTheStop) {
    ServiceProgram p({{INT, kSetPc, {host::test::kDuloMain}},
                      {INT, kSetBreak, {host::test::kDuloSub}},
                      {INT, kGoBreak, {}},
                      {INT, kWaitStop, {}},
                      {INT, kGetPc, {At{"pc"}}},
                      {INT, kPrintf, {std::string("PC=%06X\n"), WordAt{"pc"}}},
                      {INT, kResetAllBreaks, {}}},
                     false);
    p.code.plain(HALT);
    p.code.mark("pc");
    p.code.word(0);
    p.finish();
    const std::string out = run("tobreak", p.code);
    EXPECT_NE(out.find("PC=010030\n"), std::string::npos) << out;
}

// The monitor's own dump command, sent through the protocol primitives,
// must read from the simulator what INT 16 wrote and INT 15 reads; with
// `synchronised`, the program brings the link in step first with the
// synchronisation mark (INT 73 and 74), which the simulator answers.
Assembler dumpProgram(bool synchronised) {
    constexpr std::uint32_t kDump = ('4' << 8) | '1';
    std::vector<ServiceCallSpec> calls = {{INT, kWrite, {kData, 4u, At{"bytes"}}},
                                          {INT, kRead, {kData, 4u, At{"copy"}}},
                                          {INT, 60, {kDump}},
                                          {INT, 62, {kData, 6u}},
                                          {INT, 61, {std::uint32_t('0')}},
                                          {INT, 62, {4u, 4u}}};
    if (synchronised) calls.insert(calls.end(), {{INT, 73, {}}, {INT, 74, {}}});
    calls.insert(calls.end(), {{INT, 63, {}}, {INT, 67, {At{"state"}}}});
    ServiceProgram p(calls, false);
    auto& a = p.code;
    a.withImmediate(MOV, 4, Operand::r(1), 4);
    a.lea(2, Operand::absolute("monitor"));
    a.mark("next");
    a.lea(0, Operand::absolute("sum"));
    a.single(PUSH, 4, Operand::r(0));
    a.single(PUSH, 4, Operand::r(2));
    a.jumpTo(CALL, routineName(INT, 68));
    a.withImmediate(ADD, 4, Operand::r(kSp), 8);
    a.withImmediate(ADD, 4, Operand::r(2), 4);
    a.jumpTo(LOOP, "next");
    p.append({{INT, 69, {WordAt{"sum"}, 2u}},
              {INT, 70, {At{"end"}}},
              {INT, kPrintf, {std::string("%08X %02X%02X%02X%02X %c %d\n"), WordAt{"copy"}, WordAt{"m3"},
                              WordAt{"m2"}, WordAt{"m1"}, WordAt{"m0"}, WordAt{"state"}, WordAt{"end"}}}},
             calls.size());
    a.plain(HALT);
    a.serviceRoutine(INT, 68);
    a.mark("bytes");
    a.raw({0x11, 0x22, 0x33, 0x44});
    a.mark("copy");
    a.word(0);
    a.mark("monitor");
    for (const char* label : {"m0", "m1", "m2", "m3", "sum", "state", "end"}) {
        a.mark(label);
        a.word(0);
    }
    p.finish();
    return p.code;
}

TEST_F(EndToEnd, WritesAndReadsTargetMemoryAsTheMonitorSeesIt) {
    for (const bool synchronised : {false, true}) {
        SCOPED_TRACE(synchronised ? "after the synchronisation mark" : "straight");
        // Had the mark's answer not come within the link's time-out, the
        // link would have failed and the dump gone unsent ("{" and 0).
        const std::string out = run(synchronised ? "synced" : "monitor", dumpProgram(synchronised));
        EXPECT_NE(out.find("44332211 44332211 0 1\n"), std::string::npos) << out;
    }
}

// After the calls `before`, prints the watch of `text` (INT 77) as
// "[type][value][detail] low word".
Assembler printWatchProgram(std::vector<ServiceCallSpec> before, const std::string& text) {
    before.push_back({INT, kPrintWatch, {text, At{"value"}, At{"high"}, At{"t1"}, At{"t2"}, At{"t3"}}});
    before.push_back({INT, kPrintf, {std::string("[%s][%s][%s] %d\n"), At{"t1"}, At{"t2"}, At{"t3"}, WordAt{"value"}}});
    ServiceProgram p(before, false);
    p.code.plain(HALT);
    for (const char* label : {"value", "high"}) {
        p.code.mark(label);
        p.code.word(0);
    }
    for (const char* label : {"t1", "t2", "t3"}) {
        p.code.mark(label);
        p.code.space(1100);
    }
    p.finish();
    return p.code;
}

TEST_F(EndToEnd, PrintsAGlobalAsGdbDoes) {
    const std::string out = run("watch", printWatchProgram({}, "counter"));
    const std::string gdb = "gdb -batch -nx -ex 'print counter' '" + (session_->folder() / "prog.elf").string() + "' 2>/dev/null";
    std::string printed;
    if (std::FILE* pipe = ::popen(gdb.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) printed += line;
        ::pclose(pipe);
    }
    if (printed.empty()) FAIL() << "gdb is not usable here";
    const std::string value = printed.substr(printed.find("= ") + 2, printed.find('\n') - printed.find("= ") - 2);
    // The script form shows the value in hexadecimal and, in brackets, as gdb does.
    EXPECT_NE(out.find("(" + value + ")]"), std::string::npos) << out << " gdb: " << printed;
    EXPECT_NE(out.find("] " + value + "\n"), std::string::npos) << out;
}

// A watch text is read in the scope it is evaluated in: that of the PC the
// program has just set, which nothing had made the evaluator's scope.
TEST_F(EndToEndWithTypedef, PrintsACastToTheUnitsTypedefAtThePc) {
    const std::string out = run("cast", printWatchProgram({{INT, kSetPc, {kGauged}}}, "(u16)gauge"));
    EXPECT_NE(out.find("[unsigned short][0x201 (513)][] 513\n"), std::string::npos) << out;
}

TEST_F(EndToEnd, RunsCommandLinesInTheRestrictedMode) {
    ServiceProgram p({{SYSCOM, 0, {std::string("db 20000, 20003")}},
                      {SYSCOM, 0, {std::string("exec \"echo hi\", dos")}},
                      {SYSCOM, 0, {std::string("exec \"sh -c 'echo no'\", dos")}},
                      {SYSCOM, 0, {std::string("logon ../x.log")}},
                      {SYSCOM, 0, {std::string("nosuchcommand")}},
                      {SYSCOM, 0, {std::string("um 20000, 20003, ../up")}},
                      {SYSCOM, 0, {std::string("script other.scr")}},
                      {SYSCOM, 0, {std::string("um 20000, 20003, up")}},
                      {INT, 97, {WordAt{"err"}, At{"buffer"}}},
                      {INT, kPrintf, {std::string("R=%d%d%d%d%d%d%d%d %d [%s]\n"), WordAt{"result0"}, WordAt{"result1"},
                                      WordAt{"result2"}, WordAt{"result3"}, WordAt{"result4"}, WordAt{"result5"},
                                      WordAt{"result6"}, WordAt{"result7"}, WordAt{"err"}, At{"buffer"}}}},
                     false);
    p.code.plain(HALT);
    p.code.mark("err");
    p.code.word(0);
    p.finish();
    const std::string out = run("lines", p.code, "", "err");
    EXPECT_NE(out.find("db 20000, 20003\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 020000:  "), std::string::npos) << out;
    // The last line writes under the module's folder and succeeds.
    EXPECT_NE(out.find("R=11000001 2610 [This command is not supported now. \n]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR 2601: Command name is wrong."), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(session_->folder().parent_path() / "up.mot"));
    EXPECT_TRUE(std::filesystem::exists(session_->folder() / "up.mot"));
    EXPECT_NE(out.find("Can't execute."), std::string::npos) << out;
    EXPECT_NE(out.find("Can't open Log File."), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(session_->folder().parent_path() / "x.log"));
}

TEST_F(EndToEnd, ReportsTheExitCodeAsTheCommandsResult) {
    for (const std::uint32_t code : {0u, 3u}) {
        const std::string name = "exit" + std::to_string(code);
        run(name, ServiceProgram(INT, kExit, {code}).code);
    }
    // A program that runs both as command lines and shows their results.
    const std::string out = run("both", ServiceProgram({{SYSCOM, 0, {std::string("exit0")}},
                                                        {SYSCOM, 0, {std::string("exit3")}},
                                                        {INT, kPrintf, {std::string("X=%d%d\n"), WordAt{"result0"},
                                                                        WordAt{"result1"}}}})
                                                 .code);
    EXPECT_NE(out.find("X=10\n"), std::string::npos) << out;
}

TEST_F(EndToEnd, RefusesTraceRangesBeforeTheCoreAndEventsThatMislead) {
    const auto show = [](std::size_t call) {
        return ServiceCallSpec{INT, kPrintf, {std::string("%d:%d|"), WordAt{"result" + std::to_string(call)}, WordAt{"err"}}};
    };
    ServiceProgram p({{INT2, 6, {0x100u, 0x50u, At{"buffer"}, At{"buffer"}, At{"buffer"}}},
                      show(0),
                      {INT2, 6, {0u, 0x100000u, At{"buffer"}, At{"buffer"}, At{"buffer"}}},
                      show(2),
                      {INT2, 6, {0u, 0xFFu, At{"buffer"}, At{"buffer"}, At{"buffer"}}},
                      show(4),
                      {INT, 99, {}},
                      {INT2, 99, {}},
                      {INT, kPrintf, {std::string("%d\n"), WordAt{"result6"}}},
                      {INT, kPrintf, {std::string("%d\n"), WordAt{"result7"}}},
                      {INT, 79, {1028u}},
                      {INT, 79, {1013u}},
                      {INT, kPrintf, {std::string("events %d%d\n"), WordAt{"result10"}, WordAt{"result11"}}}},
                     false);
    p.code.plain(HALT);
    p.code.mark("err");
    p.code.word(0);
    p.finish();
    const std::string out = run("trace", p.code, "", "err");
    EXPECT_NE(out.find("0:6610|0:6601|0:16252|"), std::string::npos) << out;
    const auto first = out.find('|', out.find("0:16252|")) + 1;
    const std::string word = out.substr(first, out.find('\n', first) - first);
    EXPECT_NE(out.find(word + "\n" + word + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Event 1028 can not be raised by a macro program.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("events 01\n"), std::string::npos) << out;
}

// A program's raw block asks the simulator for a read past the command
// layer, and the program reads none, a part or all of the answer: every
// read the program makes after it gets its own region's bytes, and none
// waits out the link's time-out for an answer that was taken already.
TEST_F(EndToEnd, TheReadsAfterARawBlockGetTheirOwnBytes) {
    struct Region {
        std::uint32_t address;
        char fill;
    };
    constexpr Region kAsked{0x300000, 'a'};
    constexpr Region kOthers[] = {{0x310000, 'b'}, {0x320000, 'c'}, {0x330000, 'd'}};
    struct Case {
        const char* name;
        std::uint32_t size;
        // What of the answer the program reads back: none (0), a part, or
        // all of it ("(0", the bytes, two checksum digits and ")").
        std::uint32_t readBack;
    };
    const Case cases[] = {{"left in one read", 16, 0},
                          {"left over several receives", 4096, 0},
                          {"read back whole", 16, 16 + 5},
                          {"read back in part", 4096, 3}};
    const auto word = [](char c) {
        char text[9];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", c, c, c, c);
        return std::string(text);
    };
    int program = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        char frame[32];
        std::snprintf(frame, sizeof frame, "(41%06X0%04X)", kAsked.address, test.size);
        std::vector<ServiceCallSpec> calls;
        for (const Region& r : {kAsked, kOthers[0], kOthers[1], kOthers[2]}) {
            calls.push_back({INT, 19, {r.address, r.address + test.size - 1, std::uint32_t(r.fill), 1u}});
        }
        calls.push_back({INT, 54, {std::string(frame), std::uint32_t(std::strlen(frame))}});
        calls.push_back({INT, 55, {At{"answer"}, test.readBack}});
        calls.push_back({INT, kPrintf, {std::string("back %d [%s]\n"), WordAt{"result5"}, At{"answer"}}});
        // Each region twice over, in turn, each read shown as it ends.
        for (int round = 0; round < 2; ++round) {
            for (const Region& r : kOthers) {
                const std::string result = "result" + std::to_string(calls.size());
                calls.push_back({INT, kRead, {r.address, test.size, At{"copy"}}});
                calls.push_back({INT, kPrintf, {std::string("read %X %d %08X %08X\n"), r.address, WordAt{result},
                                                WordAt{"copy"}, WordAt{"last"}}});
            }
        }
        ServiceProgram p(calls, false);
        p.code.plain(HALT);
        p.code.mark("answer");
        p.code.space(32);
        p.code.mark("copy");
        p.code.space(test.size - 4);
        p.code.mark("last");
        p.code.space(8);
        p.finish();
        const auto start = std::chrono::steady_clock::now();
        const std::string out = run("rawblock" + std::to_string(program++), p.code);
        const auto took = std::chrono::steady_clock::now() - start;
        SCOPED_TRACE(out);
        const std::string answer = test.readBack ? "(0" + std::string(1, kAsked.fill) : "]";
        EXPECT_NE(out.find("back 1 [" + answer), std::string::npos)
            << "the block's answer did not come back to the program";
        // Each read in its turn: its result 1 and its own region's bytes,
        // first and last.
        std::string reads;
        for (int round = 0; round < 2; ++round) {
            for (const Region& r : kOthers) {
                char line[64];
                std::snprintf(line, sizeof line, "read %X 1 %s %s\n", r.address, word(r.fill).c_str(),
                              word(r.fill).c_str());
                reads += line;
            }
        }
        EXPECT_NE(out.find(reads), std::string::npos) << "a read after the block failed or took other bytes";
        // The link's time-out is 5 s; the program's work takes milliseconds.
        EXPECT_LT(took, std::chrono::seconds(5)) << "a read waited out the link's time-out";
    }
}

// A line typed in the session, or one of a script it runs, runs outside
// every delivery and wraps itself in none, yet owns the reply its program
// sent for and has not read yet, as a handler would (the line holds the
// target's turn for its length, and what it leaves owed belongs to the code
// outside every delivery): a handler that the program's stop poll delivers
// in between (a posted message that reads target memory) is refused and
// sends nothing, and the program reads its own reply.
TEST_F(EndToEnd, ATypedLineOwnsTheReplyItsProgramHasNotReadYet) {
    static constexpr std::uint32_t kResetVector = ('1' << 8) | 'F';
    const auto program = [](bool spin) {
        ServiceProgram p({{INT, 60, {kResetVector}}, {INT, 63, {}}}, false);
        if (spin) {
            // Long enough between the calls for the stop poll to pump.
            p.code.withImmediate(MOV, 4, Operand::r(1), 60000);
            p.code.mark("spin");
            p.code.jumpTo(LOOP, "spin");
        }
        p.append({{INT, 64, {At{"state"}}},
                  {INT, 66, {At{"vector"}, 6u}},
                  {INT, kPrintf, {std::string("reply %c %06X\n"), WordAt{"state"}, WordAt{"vector"}}}},
                 2);
        p.code.plain(HALT);
        p.code.mark("state");
        p.code.word(0);
        p.code.mark("vector");
        p.code.word(0);
        p.finish();
        return p.code;
    };
    const std::string whole = run("whole", program(false));
    const auto at = whole.find("reply 0 ");
    ASSERT_NE(at, std::string::npos) << whole;
    const std::string expected = whole.substr(at, whole.find('\n', at) - at + 1);

    void* core = ::dlopen(QELVAR_LIB_DIR "/libqelvardll.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(core, nullptr) << ::dlerror();
    const auto read = reinterpret_cast<int (*)(std::uint32_t, std::uint32_t, std::uint8_t*)>(
        ::dlsym(core, "IN1_Get_MemNC"));
    const auto errorId = reinterpret_cast<std::uint32_t (*)()>(::dlsym(core, "ERR_GetErrID"));
    ASSERT_TRUE(read && errorId);
    std::optional<int> handlersRead;
    std::uint32_t handlersError = 0;
    const win::WindowRegistration window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) {
        std::uint8_t bytes[4] = {};
        handlersRead = read(kData, sizeof bytes, bytes);
        handlersError = errorId();
        return win::LResult{0};
    });
    run("split", program(true));
    std::ofstream(session_->folder() / "split.scr") << "split\n";
    // Typed, and from a script the session runs.
    const std::function<std::string()> entries[] = {[&] { return session_->type("split"); },
                                                    [&] { return session_->runScript("split.scr"); }};
    for (const auto& entry : entries) {
        handlersRead.reset();
        handlersError = 0;
        ASSERT_TRUE(win::postMessage(window.handle(), 0x400, 0, 0));
        const std::string out = entry();
        SCOPED_TRACE(out);
        ASSERT_TRUE(handlersRead) << "the program's stop poll never delivered the handler";
        EXPECT_NE(*handlersRead, 1) << "the handler read while the program's reply was owed";
        EXPECT_EQ(handlersError, 16213u);
        EXPECT_NE(out.find(expected), std::string::npos) << "the program lost its reply";
    }
    ::dlclose(core);
}

// A command that one macro program began belongs to that program: once it
// has ended, the next program's send of the command buffer, whether a typed
// line ran a command of its own in between or not, sends nothing and reads
// no reply, and the next typed command still reads its own.
TEST_F(EndToEnd, AProgramCannotSendTheCommandAnEarlierProgramBegan) {
    static constexpr std::uint32_t kResetVector = ('1' << 8) | 'F';
    run("cmdstart", ServiceProgram(INT, 60, {kResetVector}).code);
    ServiceProgram send({{INT, 63, {}}, {INT, 64, {At{"state"}}}}, false);
    send.append({{INT, kPrintf, {std::string("sent: %c\n"), WordAt{"state"}}}}, 2);
    send.code.plain(HALT);
    send.code.mark("state");
    send.code.word(0);
    send.finish();
    run("cmdsend", send.code);
    const std::string memory = session_->type("db 20000, 20003");
    ASSERT_NE(memory.find(" 020000:  "), std::string::npos) << memory;
    for (const bool lineBetween : {false, true}) {
        SCOPED_TRACE(lineBetween ? "a typed command in between" : "the next line");
        session_->type("cmdstart");
        if (lineBetween) {
            EXPECT_EQ(session_->type("db 20000, 20003"), memory);
        }
        const std::string out = session_->type("cmdsend");
        EXPECT_NE(out.find("sent: {\n"), std::string::npos) << out;
        EXPECT_EQ(session_->type("db 20000, 20003"), memory) << "the next command read another's reply";
    }
}

}  // namespace
}  // namespace qel::test::macro
