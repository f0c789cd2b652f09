/*
 * Replaces what surrounds the machine to test block receiving, script window input and output, and
 * command lines. PiecewiseLink takes the place of the transport through the machine's function
 * table, which is changed between loading and Run. Its state is static, so a case sets the pieces
 * and empties the records first. The script window tests use the recording ports, one of them with
 * a command port that reports no window.
 */
#include "support/engine_fixture.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qel::test::macro {
namespace {

constexpr std::uint32_t kReceive = 55;

// A link that delivers its bytes in the pieces the test sets, as a slow
// target would, and reports a short read as the transport does.
struct PiecewiseLink {
    // Static because the function table takes plain function pointers, which carry no object.
    static inline std::vector<std::string> pieces;
    static inline std::vector<int> asked;
    static inline int lastError = 0;
    static inline int lastCount = 0;

    // Returns 1 if the next piece fills the request. A shorter piece sets error 16009 and its
    // length, which size() then reports; with no piece left the error is 16014 and the count is
    // not updated.
    static int receive(char* buffer, int length) {
        asked.push_back(length);
        if (pieces.empty()) {
            lastError = 16014;
            return 0;
        }
        const std::string piece = pieces.front();
        pieces.erase(pieces.begin());
        // The smaller length is copied, so a piece longer than the request does not run past the
        // buffer.
        std::memcpy(buffer, piece.data(), std::min<std::size_t>(piece.size(), std::size_t(length)));
        if (int(piece.size()) >= length) return 1;
        lastError = 16009;
        lastCount = int(piece.size());
        return 0;
    }
    static std::int32_t error() { return lastError; }
    static int size(int* count) {
        *count = lastCount;
        return 1;
    }
    // What the service told the core it read off the link.
    static inline std::string told;
    static void taken(const char* data, std::int32_t length) { told.append(data, std::size_t(length)); }
};

struct ReceiveCase {
    const char* what;
    std::vector<std::string> pieces;
    std::uint32_t count;
    std::uint32_t result;
    std::vector<int> asked;
    std::string stored;
    // What the core hears was read off the link, stored or not.
    std::string told;
};

TEST(TransportBlocks, ReceivesShortReadsUntilTheBlockIsWhole) {
    // After a short read the service asks for the rest: 10, then 10 - 4 = 6. An empty piece ends
    // the receive as a failure instead of asking for 8 again. A failed receive stores nothing,
    // though the core still hears of the bytes taken. Counts of 0 and 8193 are settled without
    // asking the link.
    const ReceiveCase cases[] = {
        {"4 then 6", {"abcd", "efghij"}, 10, 1, {10, 6}, "abcdefghij", "abcdefghij"},
        {"all at once", {"abcdefghij"}, 10, 1, {10}, "abcdefghij", "abcdefghij"},
        {"a short read of nothing", {"ab", ""}, 10, 0, {10, 8}, "", "ab"},
        {"silence after a part", {"abc"}, 10, 0, {10, 7}, "", "abc"},
        {"silence", {}, 4, 0, {4}, "", ""},
        {"nothing asked", {}, 0, 1, {}, "", ""},
        {"more than a block", {}, 8193, 0, {}, "", ""},
    };
    for (const auto& c : cases) {
        PiecewiseLink::pieces = c.pieces;
        PiecewiseLink::asked.clear();
        PiecewiseLink::told.clear();
        RecordingPorts ports;
        ServiceProgram p(INT, kReceive, {At{"buffer"}, c.count});
        auto m = loadMachine(ports, ModuleBuilder().image(p.code.bytes()).build());
        m->functions().COM_ReceiveBlock = PiecewiseLink::receive;
        m->functions().COM_GetLastError = PiecewiseLink::error;
        m->functions().COM_Return_data_size = PiecewiseLink::size;
        m->functions().QEL_RawBlockTaken = PiecewiseLink::taken;
        m->Run(1);
        EXPECT_EQ(m->ReadMemory(p.code.address(p.result(0)), 4), c.result) << c.what;
        EXPECT_EQ(PiecewiseLink::asked, c.asked) << c.what;
        EXPECT_EQ(PiecewiseLink::told, c.told) << c.what;
        // With nothing stored, the first byte of the buffer must still be its 'Z' filler.
        const std::string stored = c.stored.empty() ? "Z" : c.stored;
        EXPECT_EQ(m->readText(p.code.address("buffer"), stored.size()), stored) << c.what;
    }
}

TEST(ScriptWindow, EchoesInputAndOutputAsTheProgramAsks) {
    RecordingPorts ports;
    // The first input is read up to its newline: 'rest' is discarded and the next read gets the
    // x's. Three reads on two inputs leave the last one with result 0.
    ports.input = {"abc\nrest", std::string(1100, 'x')};
    // Passing false leaves the program open, so the HALT and the 'long' buffer can be added before
    // finish(). Results are numbered by call from 0, so result(4) belongs to the first read.
    ServiceProgram p({{INT, 57, {}},
                      {INT, 58, {std::string("hidden")}},
                      {INT, 56, {}},
                      {INT, 58, {std::string("shown")}},
                      {INT, 59, {At{"buffer"}}},
                      {INT, 59, {At{"long"}}},
                      {INT, 59, {At{"buffer"}}}},
                     false);
    // HALT stands before the buffer, or execution would run on into its bytes.
    p.code.plain(HALT);
    p.code.mark("long");
    p.code.raw(Bytes(1100, 'Z'));
    p.finish();
    auto m = runProgram(ports, p.code);
    EXPECT_EQ(ports.output, "shown");
    EXPECT_EQ(m->readText(p.code.address("buffer"), 100), "abc");
    EXPECT_EQ(m->ReadMemory(p.code.address(p.result(4)), 4), 1u);
    EXPECT_EQ(m->ReadMemory(p.code.address("long") + 1023, 1), std::uint32_t('x'));
    EXPECT_EQ(m->ReadMemory(p.code.address("long") + 1024, 1), std::uint32_t('Z'));  // no zero after 1,024
    EXPECT_EQ(m->ReadMemory(p.code.address(p.result(6)), 4), 0u);                    // no line left
    EXPECT_TRUE(ports.echo);
}

class NoScriptWindow : public qel::macro::CommandPort {
public:
    bool scriptWindowOpen() override { return false; }
    int runLine(const std::string&, const std::vector<std::string>&) override {
        ++runs;
        return 0;
    }
    int runs = 0;
};

TEST(ScriptWindow, CommandLinesNeedAScriptWindow) {
    RecordingPorts ports;
    NoScriptWindow command;
    ports.ports.command = &command;
    ServiceProgram p(SYSCOM, 0, {std::string("go")});
    auto m = runProgram(ports, p.code);
    // The 1 comes from the service itself; runLine would have returned 0 and raised runs.
    EXPECT_EQ(m->ReadMemory(p.code.address(p.result(0)), 4), 1u);
    EXPECT_EQ(command.runs, 0);
}

}  // namespace
}  // namespace qel::test::macro
