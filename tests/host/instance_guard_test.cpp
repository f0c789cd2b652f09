// One instance per user and product: the lock, the hand-over record, and a
// second process handing its request to the first over the real socket.
#include "host/frame/app/hand_over_watch.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/instance_guard.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/runtime_folder.h"
#include "host/frame/automation/socket_path.h"
#include "platform/ipc/ipc_name.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"
#include "tests/support/child_end.h"
#include "tests/host/host_fixture.h"
#include "tests/host/runtime_folder_variable.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/support/long_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <array>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::host::test {
namespace {

// Runs `child` in a second process; its exit code comes back from wait(),
// -1 with a failure when it has not ended within the bound. A test started
// ignoring interrupts or hang-ups (a background job, nohup) gives its
// children the signals' own dispositions, as a start from a terminal has
// them; a case that wants one ignored ignores it itself.
class ChildProcess {
public:
    template <class Body>
    explicit ChildProcess(Body child) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
            ::_exit(child());
        }
    }
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        if (pid_ <= 0) return -1;
        const auto end = qel::test::waitForChild(std::exchange(pid_, -1), limit);
        if (!end.ended) ADD_FAILURE() << "a second start that never ended: " << end.said;
        return end.exitCode();
    }
    ~ChildProcess() {
        if (pid_ > 0) wait();
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

using namespace std::chrono_literals;
using Clock = HandOverReception::Clock;

bool readable(int fd, int milliseconds = 5000) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, milliseconds) == 1;
}

// The running instance's loop cut down to the hand-over, free to carry
// requests out (or still starting up): the first request a sender
// confirmed, still to be answered, or nothing once what came has been
// served and closed (or `limit` has passed).
std::optional<ConfirmedHandOver> receiveConfirmed(HandOverReception& reception, bool startingUp = false,
                                                  std::chrono::milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    bool served = false;
    while (Clock::now() < end) {
        const bool woke = readable(reception.watchFd(), 20);
        served = served || woke;
        const auto now = Clock::now();
        reception.serve(now);
        reception.expire(now);
        reception.offer(startingUp, now);
        if (auto confirmed = reception.takeConfirmed()) return confirmed;
        if (served && reception.connections() == 0 && !readable(reception.watchFd(), 0)) break;
    }
    return std::nullopt;
}

// The same, its sender answered as the desktop answers one it carries out.
std::optional<HandOverRequest> receive(HandOverReception& reception, bool startingUp = false,
                                       std::chrono::milliseconds limit = 5s,
                                       HandOverReply reply = HandOverReply::Taken) {
    auto confirmed = receiveConfirmed(reception, startingUp, limit);
    if (!confirmed) return std::nullopt;
    confirmed->answer(reply);
    return confirmed->request();
}


// A connection to the instance's socket that says what a test makes it say.
system::UniqueFd connectTo(const std::filesystem::path& folder) {
    return automation::connectTo(folder / handOverSocketName());
}

// The next byte from the instance; -1 once it closed the connection.
int nextByte(int fd, int milliseconds = 5000) {
    if (!readable(fd, milliseconds)) return -2;
    std::uint8_t byte = 0;
    return ::recv(fd, &byte, 1, 0) == 1 ? byte : -1;
}


// What a second start says of its request: what was not carried out, and
// why, with the program named when it could not be opened, and the source
// that opens all the same once a program window takes the request.
TEST(HandOverOutcome, SaysWhatWasAndWasNotCarriedOut) {
    system::TemporaryFolder folder{"qelvar-outcome-"};
    const std::string missing = (folder.path() / "gone.elf").string();
    const std::string source = (folder.path() / "main.c").string();
    const struct {
        const char* name;
        HandOverReply reply;
        HandOverRequest request;
        std::string said;
    } cases[] = {
        {"taken", HandOverReply::Taken, {missing, 1, source, 20},
         "already running: the running instance carries out the request"},
        {"a program it cannot open, and a source", HandOverReply::CannotOpen, {missing, 1, source, 20},
         "not loaded: the running instance cannot open the program " + missing +
             " (No such file or directory); it opens the source " + source + " at line 20"},
        {"a program it cannot open alone", HandOverReply::CannotOpen, {missing, 0, "", 1},
         "not loaded: the running instance cannot open the program " + missing + " (No such file or directory)"},
        {"a folder named as the program", HandOverReply::CannotOpen, {folder.path().string(), 0, "", 1},
         "not loaded: the running instance cannot open the program " + folder.path().string() +
             " (a folder, not a file)"},
        {"the target runs", HandOverReply::TargetRuns, {missing, 1, source, 3},
         "not loaded: the target program runs; stop it and start again; it opens the source " + source +
             " at line 3"},
        // Nobody took it: no source opens either.
        {"no program window", HandOverReply::NoProgramWindow, {missing, 1, source, 3},
         "not loaded: the running instance has no program window open; open it and start again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(handOverOutcome(c.reply, c.request), c.said);
        EXPECT_EQ(handOverReplyOf(handOverReplyByte(c.reply)), c.reply) << "the reply does not cross the socket";
    }
}

TEST(HandOverRecord, RoundTripsAndRefusesEveryDamagedForm) {
    const HandOverRequest request{"/work/a b/prog.abs", 1, "src/main.c", 120};
    const auto record = encodeHandOver(request);
    const auto back = decodeHandOver(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->loadFile, request.loadFile);
    EXPECT_EQ(back->editFlag, 1);
    EXPECT_EQ(back->editFile, request.editFile);
    EXPECT_EQ(back->editLine, 120u);
    for (std::size_t size = 0; size < record.size(); ++size)
        EXPECT_FALSE(decodeHandOver({record.begin(), record.begin() + size})) << size;
    auto longer = record;
    longer.push_back(0);
    EXPECT_FALSE(decodeHandOver(longer));
    auto badFlag = record;
    badFlag[4] = 2;
    EXPECT_FALSE(decodeHandOver(badFlag));
    auto zeroInText = encodeHandOver({std::string("a\0b", 3), 0, "", 1});
    EXPECT_FALSE(decodeHandOver(zeroInText));
    // A path over what the record carries arrives cut, still too long to be
    // loaded, instead of the record being refused.
    const auto cut = decodeHandOver(encodeHandOver({std::string(PATH_MAX + 1, 'x'), 0, std::string(5000, 'y'), 1}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->loadFile, std::string(PATH_MAX, 'x'));
    EXPECT_EQ(cut->editFile, std::string(PATH_MAX, 'y'));
    std::vector<std::uint8_t> overLong = encodeHandOver({"", 0, "", 1});
    overLong.resize(overLong.size() - 4);
    const std::uint32_t tooLong = PATH_MAX + 1;
    for (int i = 0; i < 4; ++i) overLong.push_back(std::uint8_t(tooLong >> (8 * i)));
    overLong.insert(overLong.end(), tooLong, 'z');
    const std::uint32_t body = std::uint32_t(overLong.size() - 4);
    for (int i = 0; i < 4; ++i) overLong[i] = std::uint8_t(body >> (8 * i));
    EXPECT_FALSE(decodeHandOver(overLong)) << "a text over the limit another sender wrote";
    EXPECT_EQ(decodeHandOver(encodeHandOver({"", 0, "", 0}))->editLine, 1u);
}

TEST(InstanceLock, OneHolderAtATime) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    EXPECT_GE(first->listeningFd(), 0);
    EXPECT_FALSE(InstanceGuard::acquire(folder));
    first.reset();
    EXPECT_TRUE(InstanceGuard::acquire(folder)) << "the lock goes with its holder";
}

// Whatever the length of the path of the instance's socket: a runtime
// folder deep in a home folder puts it past what a socket address holds.
TEST(InstanceHandOver, SecondProcessRequestReachesTheFirst) {
    RuntimeFolder runtime;
    const auto below = (InstanceGuard::folderFor("qeltest") / handOverSocketName()).native().size() -
                       runtime.root().native().size();
    for (const std::size_t length : {std::size_t(0), std::size_t(108), std::size_t(300)}) {
        const auto root = qel::test::folderForLength(runtime.root() / std::to_string(length), below, length);
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        std::string error;
        const auto folder = InstanceGuard::folderFor("qeltest", &error);
        ASSERT_FALSE(folder.empty()) << error;
        SCOPED_TRACE("a socket path of " + std::to_string((folder / handOverSocketName()).native().size()) + " characters");
        auto first = InstanceGuard::acquire(folder, &error);
        ASSERT_TRUE(first);
        ASSERT_GE(first->listeningFd(), 0) << error;
        ChildProcess second([&] {
            return static_cast<int>(
                InstanceGuard::handOver(folder, {"/work/prog.abs", 1, "main.c", 42}));
        });
        const auto request = receive(*first->reception());
        ASSERT_TRUE(request);
        EXPECT_EQ(request->loadFile, "/work/prog.abs");
        EXPECT_EQ(request->editFile, "main.c");
        EXPECT_EQ(request->editLine, 42u);
        EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Taken));
    }
}

TEST(InstanceHandOver, StillStartingAnswersBusyAndKeepsNothing) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    ChildProcess second([&] {
        return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}));
    });
    EXPECT_FALSE(receive(*first->reception(), true));
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Busy));
}

TEST(InstanceHandOver, NobodyListeningIsRefusedAtOnce) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    EXPECT_EQ(InstanceGuard::handOver(folder, {}), HandOverReply::Refused);
}

// The instance is busy (it serves nothing) until its sender has said that
// it waits: what the sender then reports is what becomes of its request.
TEST(InstanceHandOver, ABusyInstanceCarriesOutOnlyWhatItsSenderWasToldWasTaken) {
    const struct {
        const char* name;
        int signal;  // sent to the waiting sender; 0 for none
        HandOverReply reply;
        bool carriedOut;
        bool ignored = false;  // the sender ignores the signal
    } cases[] = {
        {"waits until the instance is free", 0, HandOverReply::Taken, true},
        {"interrupted from its terminal", SIGINT, HandOverReply::Withdrawn, false},
        {"terminated", SIGTERM, HandOverReply::Withdrawn, false},
        {"its terminal hung up", SIGHUP, HandOverReply::Withdrawn, false},
        // Started to ignore them (nohup, a background job), it goes on
        // ignoring them and waits until it is taken.
        {"ignoring the interrupt it is sent", SIGINT, HandOverReply::Taken, true, true},
        {"ignoring the hang-up it is sent", SIGHUP, HandOverReply::Taken, true, true},
    };
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int notes[2];
        ASSERT_EQ(::pipe(notes), 0);
        ChildProcess second([&] {
            if (c.ignored) ::signal(c.signal, SIG_IGN);
            return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}, [&] {
                (void)!::write(notes[1], "w", 1);
            }));
        });
        EXPECT_TRUE(readable(notes[0])) << "the sender did not say that it waits";
        const bool withdrawn = c.signal != 0 && !c.ignored;
        if (c.signal != 0) ::kill(second.pid(), c.signal);
        if (withdrawn) EXPECT_EQ(second.wait(), static_cast<int>(c.reply));
        const auto request = receive(*first->reception());
        EXPECT_EQ(request.has_value(), c.carriedOut);
        if (!withdrawn) EXPECT_EQ(second.wait(), static_cast<int>(c.reply));
        ::close(notes[0]);
        ::close(notes[1]);
    }
}

TEST(InstanceHandOver, AnInstanceThatEndsWhileItsSenderWaitsLeavesItUntaken) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    int notes[2];
    ASSERT_EQ(::pipe(notes), 0);
    ChildProcess second([&] {
        // Its copy of the listening socket would keep it open.
        ::close(first->listeningFd());
        return static_cast<int>(
            InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}, [&] { (void)!::write(notes[1], "w", 1); }));
    });
    ASSERT_TRUE(readable(notes[0]));
    first.reset();
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Ended));
    ::close(notes[0]);
    ::close(notes[1]);
}

// What the sender reports is the instance's answer, given once it has
// decided what it does with the request: Taken only for one it carries out,
// the reason for one it will not, and a request left unanswered (the
// desktop closed before it came to it) was not carried out.
TEST(InstanceHandOver, TheSenderReportsWhatTheInstanceAnswered) {
    const struct {
        const char* name;
        std::optional<HandOverReply> answer;  // none: left unanswered
        HandOverReply reported;
    } cases[] = {
        {"carried out", HandOverReply::Taken, HandOverReply::Taken},
        {"the target runs", HandOverReply::TargetRuns, HandOverReply::TargetRuns},
        {"a load under way", HandOverReply::LoadUnderWay, HandOverReply::LoadUnderWay},
        {"a path too long", HandOverReply::PathTooLong, HandOverReply::PathTooLong},
        {"no program window", HandOverReply::NoProgramWindow, HandOverReply::NoProgramWindow},
        {"left unanswered", std::nullopt, HandOverReply::Ended},
    };
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess second([&] {
            ::close(first->listeningFd());
            return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}));
        });
        {
            auto confirmed = receiveConfirmed(*first->reception());
            ASSERT_TRUE(confirmed);
            if (c.answer) confirmed->answer(*c.answer);
        }
        EXPECT_EQ(second.wait(), static_cast<int>(c.reported));
    }
    EXPECT_EQ(handOverReplyOf(hand_over_byte::kReady), HandOverReply::Refused) << "no answer";
    EXPECT_EQ(handOverReplyOf(0xFF), HandOverReply::Refused);
}

// How long this process has waited for a processor since it began, in
// milliseconds; 0 where the system does not keep it.
std::int64_t heldOffMs() {
    std::ifstream stat("/proc/self/schedstat");
    std::uint64_t running = 0;
    std::uint64_t waiting = 0;
    if (!(stat >> running >> waiting)) return 0;
    return std::int64_t(waiting / 1000000);
}

// Many second starts at once over an instance that serves nothing (busy):
// those beyond its queue of connections cannot connect yet, and each of
// them, too, says within a second or so that it waits; withdrawn, each ends
// so. A busy machine holds a start off its processor for a while: that
// time is the machine's, not the start's, and is not counted against it;
// what the machine costs it besides (a host that takes the processor from
// the whole system) stays inside the limit of five seconds.
TEST(InstanceHandOver, EverySecondStartOverAFullQueueSaysThatItWaits) {
    constexpr int kStarts = 30;
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    int notes[2];
    ASSERT_EQ(::pipe(notes), 0);
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(std::make_unique<ChildProcess>([&] {
            ::close(first->listeningFd());
            const auto began = Clock::now();
            const std::int64_t heldOffBefore = heldOffMs();
            return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}, [&] {
                // How long after its start it said so, and how much of that
                // the machine held it off its processor, in milliseconds.
                const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
                const std::int32_t said[2] = {std::int32_t(after.count()), std::int32_t(heldOffMs() - heldOffBefore)};
                (void)!::write(notes[1], said, sizeof said);
            }));
        }));
    }
    std::vector<std::array<std::int32_t, 2>> said;
    const auto end = Clock::now() + 60s;
    while (int(said.size()) < kStarts && Clock::now() < end) {
        if (!readable(notes[0], 100)) continue;
        std::array<std::int32_t, 2> note{};
        if (::read(notes[0], note.data(), sizeof note) == ssize_t(sizeof note)) said.push_back(note);
    }
    EXPECT_EQ(int(said.size()), kStarts) << "second starts that said nothing while they waited";
    for (const auto& [after, heldOff] : said) {
        EXPECT_GE(after, 1000) << "said it waits before its quiet second was over";
        EXPECT_LT(after - heldOff, 5000) << "said it waits only after " << after << " ms, held off its processor for "
                                         << heldOff << " ms of them";
    }
    for (const auto& start : starts) ::kill(start->pid(), SIGINT);
    for (const auto& start : starts) EXPECT_EQ(start->wait(), static_cast<int>(HandOverReply::Withdrawn));
    ::close(notes[0]);
    ::close(notes[1]);
}

// The desktop's close comes while a request told Taken is carried out (a
// load lets events through meanwhile): that request is carried out all the
// same, and another whose sender confirmed meanwhile is not told Taken; its
// sender hears the desktop end. Every sender told Taken had its request
// carried out, and no other.
TEST(HandOverWatch, ACloseDuringACarryOutLeavesEveryAnswerTrue) {
    ensureQApplication();
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    const auto sender = [&](const char* file) {
        return [&, file] {
            ::close(first->listeningFd());
            return static_cast<int>(InstanceGuard::handOver(folder, {file, 0, "", 1}));
        };
    };
    ChildProcess a(sender("/a.abs"));
    ChildProcess b(sender("/b.abs"));
    // Both records in before the desktop is free to offer.
    auto& reception = *first->reception();
    const auto end = Clock::now() + 10s;
    while ((reception.connections() < 2 || !reception.recordsWaiting()) && Clock::now() < end) {
        readable(reception.watchFd(), 20);
        reception.serve(Clock::now());
    }
    std::this_thread::sleep_for(200ms);
    reception.serve(Clock::now());
    ASSERT_EQ(reception.connections(), 2u);

    std::vector<std::string> carried;
    const auto pumpFor = [](std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    {
        HandOverWatch watch(
            reception, [] { return false; },
            [&](HandOverRequest request, const HandOverWatch::Answer& answer) {
                answer(HandOverReply::Taken);
                // The person closes the desktop while the load runs.
                setDesktopClose(DesktopClose::Held);
                pumpFor(500ms);
                carried.push_back(request.loadFile);
            });
        const auto limit = Clock::now() + 10s;
        while (carried.empty() && Clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Nothing more is carried out under the held close.
        pumpFor(500ms);
    }
    // The desktop ends.
    first.reset();
    setDesktopClose(DesktopClose::None);
    ASSERT_EQ(carried.size(), 1u);
    const int replyA = a.wait();
    const int replyB = b.wait();
    const int taken = static_cast<int>(HandOverReply::Taken);
    EXPECT_EQ(replyA == taken, carried[0] == "/a.abs") << replyA;
    EXPECT_EQ(replyB == taken, carried[0] == "/b.abs") << replyB;
    EXPECT_EQ(carried[0] == "/a.abs" ? replyB : replyA, static_cast<int>(HandOverReply::Ended));
}

// Connections that do not follow the exchange, each alone: none blocks the
// instance, each is closed (at its deadline when it falls silent), and no
// request of theirs is carried out.
TEST(HandOverReception, APeerOutOfStepIsDroppedAndNothingOfItsIsCarriedOut) {
    enum class Then { Silent, Leaves, SaysJunk };
    const struct {
        const char* name;
        std::size_t sent;  // bytes of the record sent; 0 for all
        bool lengthTooLarge;
        bool offered;  // the instance is free and tells it Ready
        Then then;
        int answer;  // the last the peer hears: a byte, -1 for a closed connection
    } cases[] = {
        {"a record cut short", 5, false, false, Then::Silent, -1},
        {"a length no record has", 4, true, false, Then::Silent, hand_over_byte::kRefused},
        {"a record, then gone before Ready", 0, false, false, Then::Leaves, -1},
        {"a record, then a byte out of turn", 0, false, false, Then::SaysJunk, -1},
        {"Ready, then silence", 0, false, true, Then::Silent, -1},
        {"Ready, then gone", 0, false, true, Then::Leaves, -1},
        {"Ready, then not the confirmation", 0, false, true, Then::SaysJunk, -1},
    };
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    auto& reception = *first->reception();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = encodeHandOver({"/p.abs", 0, "", 1});
        if (c.lengthTooLarge) std::memset(record.data(), 0xFF, 4);
        if (c.sent != 0) record.resize(c.sent);
        auto peer = connectTo(folder);
        ASSERT_TRUE(peer);
        ASSERT_EQ(::send(peer.get(), record.data(), record.size(), MSG_NOSIGNAL), ssize_t(record.size()));
        const auto start = Clock::now();
        ASSERT_TRUE(readable(reception.watchFd()));
        reception.serve(start);
        if (c.offered) {
            reception.offer(false, start);
            ASSERT_EQ(nextByte(peer.get()), hand_over_byte::kReady);
        }
        if (c.then == Then::Leaves) peer.reset();
        if (c.then == Then::SaysJunk) {
            const std::uint8_t junk = hand_over_byte::kConfirm + 1;
            ASSERT_EQ(::send(peer.get(), &junk, 1, MSG_NOSIGNAL), 1);
        }
        if (c.then != Then::Silent) {
            ASSERT_TRUE(readable(reception.watchFd()));
            reception.serve(start);
        } else if (reception.connections() > 0) {
            reception.expire(start + HandOverReception::kDeadline - 1ms);
            EXPECT_EQ(reception.connections(), 1u) << "dropped before its deadline";
            reception.expire(start + HandOverReception::kDeadline);
        }
        EXPECT_EQ(reception.connections(), 0u);
        reception.offer(false, start);
        EXPECT_FALSE(reception.takeConfirmed());
        if (peer) {
            EXPECT_EQ(nextByte(peer.get()), c.answer);
        }
    }
}

// A peer that sends its record a byte at a time keeps none of the instance's
// time between its bytes: a second start meanwhile is taken, and the
// trickle is cut at the deadline, its bytes read up to then.
TEST(HandOverReception, ATricklingPeerIsCutAtTheDeadlineWhileOthersAreTaken) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    auto& reception = *first->reception();
    const auto record = encodeHandOver({"/trickled/" + std::string(200, 'x'), 0, "", 1});
    auto trickler = connectTo(folder);
    ASSERT_TRUE(trickler);
    const auto start = Clock::now();
    std::size_t sent = 0;
    const auto trickle = [&] {
        ASSERT_EQ(::send(trickler.get(), record.data() + sent, 1, MSG_NOSIGNAL), 1);
        ++sent;
        ASSERT_TRUE(readable(reception.watchFd()));
    };
    trickle();
    reception.serve(start);
    ChildProcess second([&] { return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1})); });
    std::optional<HandOverRequest> taken;
    for (int i = 0; i < 500 && !taken; ++i) {
        trickle();
        const auto now = start + HandOverReception::kDeadline / 2;
        reception.serve(now);
        reception.expire(now);
        reception.offer(false, now);
        if (auto confirmed = reception.takeConfirmed()) {
            confirmed->answer(HandOverReply::Taken);
            taken = confirmed->request();
        }
        if (!taken) readable(reception.watchFd(), 10);
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->loadFile, "/p.abs");
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Taken));
    ASSERT_LT(sent, record.size()) << "the record came whole";
    trickle();
    reception.expire(start + HandOverReception::kDeadline);
    EXPECT_EQ(reception.connections(), 0u);
    EXPECT_EQ(nextByte(trickler.get()), -1);
    EXPECT_FALSE(reception.takeConfirmed());
}

// More connections than are served at a time wait unaccepted, not refused,
// and are taken once places are free.
TEST(HandOverReception, ConnectionsBeyondThoseServedWaitTheirTurn) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    auto& reception = *first->reception();
    std::vector<system::UniqueFd> silent;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < HandOverReception::kMaxConnections; ++i) {
        silent.push_back(connectTo(folder));
        ASSERT_TRUE(silent.back());
        ASSERT_TRUE(readable(reception.watchFd()));
        reception.serve(start);
    }
    ASSERT_EQ(reception.connections(), HandOverReception::kMaxConnections);
    ChildProcess second([&] { return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1})); });
    EXPECT_FALSE(readable(reception.watchFd(), 300)) << "a connection beyond the places woke the instance";
    reception.expire(start + HandOverReception::kDeadline);
    const auto request = receive(reception);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->loadFile, "/p.abs");
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Taken));
    for (const auto& peer : silent) EXPECT_EQ(nextByte(peer.get()), -1);
}

TEST(InstanceHandOver, AnotherUsersRequestIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    // Let the other user reach the socket, so that only the credentials
    // check stands in its way.
    for (const auto& path : {runtime.root(), runtime.root() / "qelvar", folder})
        ::chmod(path.c_str(), 0711);
    ::chmod((folder / handOverSocketName()).c_str(), 0666);
    ChildProcess other([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
        return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}));
    });
    EXPECT_FALSE(receive(*first->reception()));
    EXPECT_EQ(other.wait(), static_cast<int>(HandOverReply::Refused));
}

// The check start-up makes, over the real core and its settings.
class MultiBoot : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        vqbApp().SetApplicationName("qeltest");
        vqbApp().Options() = {};
    }
    void TearDown() override {
        vqbApp().ReleaseInstance();
        vqbApp().Options() = {};
        HostTest::TearDown();
    }
    RuntimeFolder runtime_;
};

TEST_F(MultiBoot, SeveralAllowedTakesNoLock) {
    settings::PrivateProfile(profile_).putInt("INIT", "MULTIBOOT", 1);
    EXPECT_EQ(vqbApp().CheckMultiBoot(nullptr), 1);
    EXPECT_EQ(vqbApp().Instance(), nullptr);
    EXPECT_EQ(vqbApp().CheckMultiBoot(nullptr), 1);
}

TEST_F(MultiBoot, SecondStartHandsItsProgramToTheRunningOne) {
    settings::PrivateProfile(profile_).putInt("INIT", "MULTIBOOT", 0);
    ASSERT_EQ(vqbApp().CheckMultiBoot(nullptr), 1) << "the first start runs";
    ASSERT_NE(vqbApp().Instance(), nullptr);
    // The running instance has finished starting and has its main window.
    vqbApp().SetInitial(0);
    std::vector<win::WindowMessage> received;
    auto frame = win::windowRegistry().registerWindow([&](const win::WindowMessage& message) {
        received.push_back(message);
        // As the program window answers one it carries out.
        vqbApp().AnswerHandOver(HandOverReply::Taken);
        return win::LResult{1};
    });
    vqbApp().SetMainWindow(frame.handle());
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ChildProcess second([&] {
        // A start in a process of its own: the lock it inherited is the
        // running instance's, not one it could take.
        vqbApp().ParseOptions({"-LOAD=/work/prog.abs", "-EDIT=src/main.c+9"});
        const long goOn = vqbApp().CheckMultiBoot(nullptr);
        const char shown = ui_->callsOf(ui::UiCall::Kind::MessageBox).empty() ? 'n' : 'y';
        const auto reply = vqbApp().HandOverOutcome();
        const char answers[2] = {shown, reply ? static_cast<char>(*reply) : '0'};
        (void)!::write(pipeFds[1], answers, 2);
        return static_cast<int>(goOn);
    });
    auto confirmed = receiveConfirmed(*vqbApp().Instance()->reception());
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(vqbApp().TakeHandOver(confirmed->request(), [&](HandOverReply reply) { confirmed->answer(reply); }), 1);
    EXPECT_TRUE(confirmed->answered());
    EXPECT_EQ(vqbApp().HandOver().loadFile, "/work/prog.abs");
    ASSERT_EQ(received.size(), 1u) << "the load request is raised at the main window";
    EXPECT_EQ(received[0].id, win::kTargetEventMessage);
    EXPECT_EQ(received[0].wParam, 0x400u);
    EXPECT_EQ(received[0].lParam, 1035);
    EXPECT_EQ(vqbApp().ReadEditRequest(), 9);
    EXPECT_EQ(vqbApp().Options().editRequest, 1);
    EXPECT_EQ(vqbApp().Options().editFile, (std::filesystem::current_path() / "src/main.c").string())
        << "a name relative to the second start's folder arrives whole";
    EXPECT_EQ(second.wait(), 0) << "the second start ends";
    char answers[2] = {};
    ASSERT_EQ(::read(pipeFds[0], answers, 2), 2);
    EXPECT_EQ(answers[0], 'n') << "a start with a program to load shows no box";
    EXPECT_EQ(answers[1], static_cast<char>(HandOverReply::Taken)) << "it knows its request was taken";
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    vqbApp().SetInitial(1);
    vqbApp().SetMainWindow(nullptr);
}

TEST_F(MultiBoot, ASecondStartOverABusyInstanceSaysOnItsTerminalThatItWaits) {
    settings::PrivateProfile(profile_).putInt("INIT", "MULTIBOOT", 0);
    ASSERT_EQ(vqbApp().CheckMultiBoot(nullptr), 1);
    int terminal[2];
    ASSERT_EQ(::pipe(terminal), 0);
    ChildProcess second([&] {
        ::dup2(terminal[1], 2);
        vqbApp().ParseOptions({"-LOAD=/work/prog.abs"});
        const long goOn = vqbApp().CheckMultiBoot(nullptr);
        const auto reply = vqbApp().HandOverOutcome();
        return static_cast<int>(goOn) * 16 + (reply ? static_cast<int>(*reply) : 0);
    });
    // Busy: nothing is served until the second start has said that it waits.
    std::string said;
    while (said.find('\n') == std::string::npos && readable(terminal[0])) {
        char text[256];
        const ssize_t got = ::read(terminal[0], text, sizeof text);
        if (got <= 0) break;
        said.append(text, std::size_t(got));
    }
    EXPECT_NE(said.find("busy; waiting for it to take the request"), std::string::npos) << said;
    vqbApp().SetInitial(0);
    const auto request = receive(*vqbApp().Instance()->reception());
    vqbApp().SetInitial(1);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->loadFile, "/work/prog.abs");
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Taken));
    ::close(terminal[0]);
    ::close(terminal[1]);
}

TEST_F(MultiBoot, SecondStartWithNothingToHandOverSaysSoAndEnds) {
    settings::PrivateProfile(profile_).putInt("INIT", "MULTIBOOT", 0);
    ASSERT_EQ(vqbApp().CheckMultiBoot(nullptr), 1);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ChildProcess second([&] {
        const long goOn = vqbApp().CheckMultiBoot(nullptr);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        const std::string text = boxes.empty() ? "" : boxes.front().text;
        (void)!::write(pipeFds[1], text.data(), text.size());
        const auto reply = vqbApp().HandOverOutcome();
        return static_cast<int>(goOn) * 16 + (reply ? static_cast<int>(*reply) : 0);
    });
    // Still starting: the request is answered busy and kept nowhere.
    EXPECT_FALSE(receive(*vqbApp().Instance()->reception(), vqbApp().IsInitial() != 0));
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Busy)) << "it ends, knowing it was not taken";
    char text[256] = {};
    ASSERT_GT(::read(pipeFds[0], text, sizeof text - 1), 0);
    EXPECT_NE(std::string(text).find("202"), std::string::npos) << text;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace qel::host::test
