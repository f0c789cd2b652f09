// A person's desktop (offscreen) over qelvarsim, and clients whose calls
// arrive while another client's load is under way: the load's progress box
// pumps events between its pieces, so they are read then. None of them may talk
// to the target inside the load: each waits until the load has returned, or
// is refused, and never takes the load's replies. The load completes, the
// program is there, and every answer is right.
#include "tests/host/automation/person_desktop_fixture.h"

#include <QJsonArray>

#include <chrono>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using DesktopTargetWorkTest = PersonDesktopTest;

// Two clients load the example program at the same moment: one loads it,
// the other is refused or loads it after; either way no success comes
// without the program, and the program is known afterwards.
TEST_F(DesktopTargetWorkTest, TwoLoadsAtOnceLoadTheProgramOnceOrOneAfterTheOther) {
    SocketClient first(socket_, 30s);
    SocketClient second(socket_);
    SocketClient checker(socket_);
    ASSERT_TRUE(first.connected() && second.connected() && checker.connected()) << lastErr();
    const QJsonArray load{QString::fromStdString(program_.string()), 4};
    const int one = first.send("LoadFile", load);
    const int two = second.send("LoadFile", load);
    const QJsonObject firstReply = first.reply(one, 120s);
    const QJsonObject secondReply = second.reply(two, 120s);
    ASSERT_FALSE(firstReply.isEmpty()) << "the first load never answered " << lastErr();
    ASSERT_FALSE(secondReply.isEmpty()) << "the second load never answered " << lastErr();
    EXPECT_EQ(ret(firstReply) == 1 || ret(secondReply) == 1, true)
        << "neither load succeeded: " << ret(firstReply) << ", " << ret(secondReply) << " " << lastErr();
    expectTheProgramKnown(checker);
    // The link is in step after them.
    EXPECT_EQ(checker.call("Get_PC", {}, 10s).value("hr").toInt(-1), 0);
}

// One client loads 5 MiB while another reads memory and asks the PC, one
// call after another for as long as the load runs: each call waits until
// the load has returned and is then answered, a read with the block's
// bytes; the load succeeds and the target holds the file's bytes.
TEST_F(DesktopTargetWorkTest, ReadsDuringAnotherClientsLoadAreAnsweredAfterItAndTheLoadIsWhole) {
    const auto big = bigProgram();
    if (big.empty()) FAIL() << "objcopy or gcc -m32 is not usable here";
    SocketClient loader(socket_, 30s);
    SocketClient reader(socket_);
    ASSERT_TRUE(loader.connected() && reader.connected()) << lastErr();
    const QJsonArray head = blockBytes(0, 16);
    const int load = loader.send("LoadFile", {QString::fromStdString(big.string()), 4});
    ASSERT_TRUE(takenWithin(loader, 10s));
    QJsonObject loaded;
    int reads = 0;
    int wrong = 0;
    for (const auto limit = Clock::now() + 300s; loaded.isEmpty() && Clock::now() < limit;) {
        const bool pc = reads % 2 == 1;
        const QJsonObject reply = pc ? reader.call("Get_PC", {}, 300s)
                                     : reader.call("Get_Mem_Array", {int(kBlockAddress), 16, 1}, 300s);
        ++reads;
        ASSERT_FALSE(reply.isEmpty()) << "call " << reads << " unanswered " << lastErr();
        loaded = loader.reply(load, 50ms);
        // A read answered inside the load, or refused, shows something else.
        const bool right = pc ? reply.value("hr").toInt(-1) == 0
                              : ret(reply) == 1 && reply.value("out").toObject().value("values").toArray() == head;
        if (!right) ++wrong;
    }
    if (loaded.isEmpty()) loaded = loader.reply(load, 300s);
    ASSERT_FALSE(loaded.isEmpty()) << "the load never answered " << lastErr();
    EXPECT_EQ(ret(loaded), 1) << "the load failed " << lastErr();
    EXPECT_EQ(wrong, 0) << "calls refused or answered inside the load, of " << reads;
    EXPECT_TRUE(blockOnTarget(reader) == block_) << "the target's memory differs from the program's block";
    expectTheProgramKnown(reader);
}

}  // namespace
}  // namespace qel::host::automation::test
