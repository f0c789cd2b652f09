/*
 * Tests named shared memory, semaphores and events between real processes, since exclusion,
 * clean-up after a death and signalling must hold across them. A child reports through its exit
 * code: 0 is success, other numbers tell which step failed. StepPipe puts the two sides in order,
 * one posting when a step is done and the other awaiting it, so a missing post stalls the partner.
 * The fixture sets a private scope before a test opens a name and afterwards expects no object
 * left behind.
 */
#include "platform/ipc/ipc_name.h"
#include "platform/ipc/named_event.h"
#include "platform/ipc/named_semaphore.h"
#include "platform/ipc/shared_memory.h"
#include "tests/platform/child_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <string>

namespace qel::ipc {
namespace {

using namespace std::chrono_literals;
using qel::testing::ChildProcess;
using qel::testing::StepPipe;

class Ipc : public ::testing::Test {
protected:
    void SetUp() override { qel::testing::usePrivateIpcScope(); }
    // Runs after the test body has returned, so handles local to the test are already destroyed;
    // what is still listed here was not removed by its last user.
    void TearDown() override { EXPECT_TRUE(qel::testing::leftoverIpcObjects().empty()); }
};

TEST_F(Ipc, SystemNamesBecomeValidPerUserPosixNames) {
    auto sem = posixIpcName(IpcKind::Semaphore, "parlexDLL_SERIAL_Semaphore");
    ASSERT_TRUE(sem);
    EXPECT_EQ(sem->front(), '/');
    // Only the leading slash may stand in the name: POSIX leaves the meaning of further ones to
    // the implementation.
    EXPECT_EQ(sem->find('/', 1), std::string::npos);
    // The effective user id is part of the name, so two users who ask for the same system name get
    // different objects.
    EXPECT_NE(sem->find("." + std::to_string(geteuid()) + "."), std::string::npos);
    EXPECT_NE(sem->find("parlexDLL_SERIAL_Semaphore"), std::string::npos);

    // Kinds have separate name spaces; characters a POSIX name cannot hold
    // are escaped without making two names meet.
    EXPECT_NE(posixIpcName(IpcKind::Section, "X"), posixIpcName(IpcKind::Event, "X"));
    auto slashed = posixIpcName(IpcKind::Section, "Local\\A/B");
    ASSERT_TRUE(slashed);
    EXPECT_EQ(slashed->find('/', 1), std::string::npos);
    // Simply turning the slash into an underscore would make these two names one.
    EXPECT_NE(slashed, posixIpcName(IpcKind::Section, "Local\\A_B"));

    EXPECT_FALSE(posixIpcName(IpcKind::Section, ""));
    // Longer than the 255 bytes Linux allows a file name, so it is refused rather than cut, as
    // cutting could make two long names meet.
    EXPECT_FALSE(posixIpcName(IpcKind::Section, std::string(300, 'x')));
}

TEST_F(Ipc, SectionCarriesAMessageToAnotherProcess) {
    constexpr std::size_t kSize = 20496;
    auto mine = SharedMemory::createOrOpen("A_MB_Client_To_Server", kSize);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->existed());
    ASSERT_EQ(mine->bytes().size(), kSize);

    StepPipe written, read;
    ChildProcess child([&] {
        auto theirs = SharedMemory::createOrOpen("A_MB_Client_To_Server", kSize);
        if (!theirs || !theirs->existed()) return 1;
        // Writes the last six bytes, 20490 to 20495, with the closing zero among them, which shows
        // that the whole length is shared and not just its first page.
        std::memcpy(theirs->bytes().data() + kSize - 6, "hello", 6);
        written.post();
        // The child keeps its mapping until the parent has read the text, so the section cannot go
        // away with the child in between.
        return read.await() ? 0 : 2;
    });
    ASSERT_EQ(written.await(), '!');
    EXPECT_STREQ(reinterpret_cast<const char*>(mine->bytes().data() + kSize - 6), "hello");
    read.post();
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(Ipc, LastCloseRemovesTheSectionAndTheNextOpenStartsAfresh) {
    {
        auto first = SharedMemory::createOrOpen("B_MB_Server_To_Client", 64);
        auto second = SharedMemory::createOrOpen("B_MB_Server_To_Client", 64);
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(second->existed());
        // A mark that would show through if the next open got the old memory back.
        second->bytes()[0] = std::byte{7};
        first->close();
        EXPECT_FALSE(qel::testing::leftoverIpcObjects().empty());  // second still has it
    }
    EXPECT_TRUE(qel::testing::leftoverIpcObjects().empty());
    auto again = SharedMemory::createOrOpen("B_MB_Server_To_Client", 64);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->existed());
    EXPECT_EQ(again->bytes()[0], std::byte{0});
}

TEST_F(Ipc, SectionLeftByADeadProcessIsFoundUnusedAndZeroed) {
    ChildProcess child([] {
        auto section = SharedMemory::createOrOpen("C_MB_Server_To_Client", 64);
        if (!section) return 1;
        section->bytes()[4] = std::byte{1};  // a server state that is no more
        // _exit runs no destructors, so the mark in byte 4 is left as a crash would leave it. The
        // next open must not take it for the state of a live partner.
        _exit(0);                            // dies without closing
    });
    ASSERT_EQ(child.wait(), 0);
    auto section = SharedMemory::createOrOpen("C_MB_Server_To_Client", 64);
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->existed());
    EXPECT_EQ(section->bytes()[4], std::byte{0});
}

TEST_F(Ipc, SemaphoreHeldByAnotherProcessIsRefusedUntilReleased) {
    StepPipe taken, letGo;
    ChildProcess child([&] {
        auto sem = NamedSemaphore::open("parlexDLL_SERIAL_Semaphore");
        if (!sem || !sem->wait(0ms)) return 1;
        taken.post();
        letGo.await();
        sem->release();
        taken.post();
        // Stays alive after the release, so the parent's second wait succeeds because of release()
        // and not because the holder's process ended.
        letGo.await();
        return 0;
    });
    ASSERT_EQ(taken.await(), '!');
    auto sem = NamedSemaphore::open("parlexDLL_SERIAL_Semaphore");
    ASSERT_TRUE(sem);
    EXPECT_FALSE(sem->wait(1ms));
    // A wait that timed out must not count as holding; otherwise this object could later give back
    // a count it never took.
    EXPECT_FALSE(sem->held());
    letGo.post();
    ASSERT_EQ(taken.await(), '!');
    EXPECT_TRUE(sem->wait(1ms));
    letGo.post();
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(Ipc, SemaphoreOfAProcessThatDiedIsFreeAgain) {
    ChildProcess child([] {
        auto sem = NamedSemaphore::open("parlexDLL_SERIAL_Semaphore");
        if (!sem || !sem->wait(0ms)) return 1;
        _exit(0);  // dies holding it
    });
    ASSERT_EQ(child.wait(), 0);
    auto sem = NamedSemaphore::open("parlexDLL_SERIAL_Semaphore");
    ASSERT_TRUE(sem);
    EXPECT_TRUE(sem->wait(1ms));
}

TEST_F(Ipc, SemaphoreCountIsOneWithinAProcessToo) {
    auto a = NamedSemaphore::open("parlexDLL_LPT_Semaphore");
    auto b = NamedSemaphore::open("parlexDLL_LPT_Semaphore");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->wait(0ms));
    // The holder itself is refused as well: the semaphore is not recursive.
    EXPECT_FALSE(a->wait(0ms));
    EXPECT_FALSE(b->wait(1ms));
    a->release();
    EXPECT_TRUE(b->wait(0ms));
    // A holder that goes away gives the count back.
    { auto moved = std::move(*b); }
    // The count went from b into the temporary, whose destruction at the closing brace gave it
    // back, although b itself still exists.
    EXPECT_TRUE(a->wait(0ms));
}

// Objects that come and go while others wait remove and recreate the name
// all the time; the exclusion must hold through all of it.
TEST_F(Ipc, SemaphoreExcludesAcrossProcessesWhileItsNameComesAndGoes) {
    // Two counters the children share: how many are inside now, and how often one entered while
    // another was there. A fresh section starts zeroed, so neither needs setting.
    auto shared = SharedMemory::createOrOpen("exclusion-board", 2 * sizeof(int));
    ASSERT_TRUE(shared);
    auto* inside = reinterpret_cast<int*>(shared->bytes().data());
    auto* clashes = inside + 1;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int c = 0; c < 4; ++c) {
        children.push_back(std::make_unique<ChildProcess>([&] {
            for (int round = 0; round < 100; ++round) {
                // Opened and destroyed in each of the 400 rounds, so the last user may be removing
                // the name just as another process opens it.
                auto sem = NamedSemaphore::open("parlexDLL_DC_Semaphore");
                if (!sem || !sem->wait(5s)) return 1;
                // The add returns the count before it. Alone, a process sees 0; if a second enters
                // meanwhile, it sees 1 and records a clash.
                if (__atomic_fetch_add(inside, 1, __ATOMIC_SEQ_CST) != 0)
                    __atomic_fetch_add(clashes, 1, __ATOMIC_SEQ_CST);
                // Widens the time inside, so that a failed exclusion has a chance to show as an
                // overlap.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                __atomic_fetch_sub(inside, 1, __ATOMIC_SEQ_CST);
            }
            return 0;
        }));
    }
    for (auto& child : children) EXPECT_EQ(child->wait(), 0);
    EXPECT_EQ(*clashes, 0);
}

TEST_F(Ipc, AutomaticEventReleasesOneWaitAcrossProcesses) {
    auto event = NamedEvent::createOrOpen("PA_RECEIVE1");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->resetKind(), EventReset::Automatic);
    EXPECT_FALSE(event->wait(1ms));

    StepPipe ready;
    ChildProcess child([&] {
        auto theirs = NamedEvent::createOrOpen("PA_RECEIVE1", EventReset::Manual);
        // The event already exists, so the kind it was created with holds and the Manual asked for
        // here is ignored.
        if (!theirs || theirs->resetKind() != EventReset::Automatic) return 1;
        ready.post();
        return theirs->wait(5s) ? 0 : 2;
    });
    ASSERT_EQ(ready.await(), '!');
    // The child may not have reached its wait yet. That does no harm, as the signal stays until a
    // wait takes it.
    event->set();
    EXPECT_EQ(child.wait(), 0);
    // The child's wait took the signal.
    EXPECT_FALSE(event->wait(1ms));

    event->set();
    EXPECT_TRUE(event->wait(0ms));
    EXPECT_FALSE(event->wait(0ms));
}

TEST_F(Ipc, ManualEventStaysSetUntilReset) {
    // The last argument creates the event already set, so the first wait succeeds without a set().
    // Neither wait uses the signal up.
    auto event = NamedEvent::createOrOpen("PA_SEND", EventReset::Manual, true);
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->wait(0ms));
    EXPECT_TRUE(event->wait(0ms));
    event->reset();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event->wait(20ms));
    // The wait must last its full time: an early return would turn a caller's timeout into a busy
    // loop.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

}  // namespace
}  // namespace qel::ipc
