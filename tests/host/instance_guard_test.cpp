// One instance per user and product: the lock, the hand-over record, and a
// second process handing its request to the first over the real socket.
#include "host/frame/app/instance_guard.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/ipc/ipc_name.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::host::test {
namespace {

// Runs `child` in a second process; its exit code comes back from wait().
class ChildProcess {
public:
    template <class Body>
    explicit ChildProcess(Body child) {
        pid_ = ::fork();
        if (pid_ == 0) ::_exit(child());
    }
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~ChildProcess() { wait(); }

private:
    pid_t pid_ = -1;
};

bool readable(int fd, int milliseconds = 5000) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, milliseconds) == 1;
}

class RuntimeFolder {
public:
    RuntimeFolder() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
        ::setenv("XDG_RUNTIME_DIR", root_.path().c_str(), 1);
    }
    ~RuntimeFolder() {
        if (previous_) ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    system::TemporaryFolder root_{"qelvar-runtime-"};
    std::optional<std::string> previous_;
};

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
    EXPECT_FALSE(decodeHandOver(encodeHandOver({std::string(PATH_MAX + 1, 'x'), 0, "", 1})));
    EXPECT_EQ(decodeHandOver(encodeHandOver({"", 0, "", 0}))->editLine, 1u);
}

TEST(HandOverPeer, OnlyTheSameUserIsAllowed) {
    EXPECT_TRUE(InstanceGuard::peerAllowed(1000, 1000));
    EXPECT_FALSE(InstanceGuard::peerAllowed(0, 1000));
    EXPECT_FALSE(InstanceGuard::peerAllowed(1001, 1000));
}

// Sets or clears the IPC scope for one test and puts the test process's back.
class IpcScope {
public:
    explicit IpcScope(const char* scope) {
        if (const char* old = std::getenv(ipc::kScopeVariable)) previous_ = old;
        if (scope) ::setenv(ipc::kScopeVariable, scope, 1);
        else ::unsetenv(ipc::kScopeVariable);
    }
    ~IpcScope() {
        if (previous_) ::setenv(ipc::kScopeVariable, previous_->c_str(), 1);
        else ::unsetenv(ipc::kScopeVariable);
    }

private:
    std::optional<std::string> previous_;
};

TEST(InstanceFolder, IsTheProductsOwnUnlessARunNamesAScope) {
    const struct {
        const char* scope;
        const char* folder;
    } cases[] = {
        {nullptr, "qeltest"},
        {"", "qeltest"},
        {"test123", "qeltest.test123"},
        {"a/b c", "qeltest.a%2Fb%20c"},
    };
    RuntimeFolder runtime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope ? c.scope : "(unset)");
        const IpcScope scope(c.scope);
        std::string error;
        EXPECT_EQ(InstanceGuard::folderFor("qeltest", &error), runtime.root() / "qelvar" / c.folder) << error;
    }
}

TEST(InstanceFolder, IsMadePrivateAndRefusedWhenOthersCanReachIt) {
    RuntimeFolder runtime;
    const IpcScope unscoped(nullptr);
    std::string error;
    const auto folder = InstanceGuard::folderFor("qeltest", &error);
    ASSERT_EQ(folder, runtime.root() / "qelvar" / "qeltest") << error;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(InstanceGuard::folderFor("qeltest", &error).empty());
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    std::filesystem::create_directory_symlink(runtime.root(), runtime.root() / "qelvar" / "linked");
    EXPECT_TRUE(InstanceGuard::folderFor("linked").empty());
    for (const char* product : {"", "a/b", ".."}) EXPECT_TRUE(InstanceGuard::folderFor(product).empty());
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

TEST(InstanceHandOver, SecondProcessRequestReachesTheFirst) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    ChildProcess second([&] {
        return static_cast<int>(
            InstanceGuard::handOver(folder, {"/work/prog.abs", 1, "main.c", 42}));
    });
    ASSERT_TRUE(readable(first->listeningFd()));
    const auto request = first->accept(::getuid(), false);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->loadFile, "/work/prog.abs");
    EXPECT_EQ(request->editFile, "main.c");
    EXPECT_EQ(request->editLine, 42u);
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Taken));
}

TEST(InstanceHandOver, StillStartingAnswersBusyAndKeepsNothing) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    ChildProcess second([&] {
        return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}));
    });
    ASSERT_TRUE(readable(first->listeningFd()));
    EXPECT_FALSE(first->accept(::getuid(), true));
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Busy));
}

TEST(InstanceHandOver, NobodyListeningIsRefusedAtOnce) {
    RuntimeFolder runtime;
    const auto folder = InstanceGuard::folderFor("qeltest");
    EXPECT_EQ(InstanceGuard::handOver(folder, {}), HandOverReply::Refused);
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
    ::chmod((folder / "handover.sock").c_str(), 0666);
    ChildProcess other([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
        return static_cast<int>(InstanceGuard::handOver(folder, {"/p.abs", 0, "", 1}));
    });
    ASSERT_TRUE(readable(first->listeningFd()));
    EXPECT_FALSE(first->accept(::getuid(), false));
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
    const int listening = vqbApp().Instance()->listeningFd();
    // The running instance has finished starting and has its main window.
    vqbApp().SetInitial(0);
    std::vector<win::WindowMessage> received;
    auto frame = win::windowRegistry().registerWindow([&](const win::WindowMessage& message) {
        received.push_back(message);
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
    ASSERT_TRUE(readable(listening));
    ASSERT_EQ(vqbApp().TakeHandOver(), 1);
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

TEST_F(MultiBoot, SecondStartWithNothingToHandOverSaysSoAndEnds) {
    settings::PrivateProfile(profile_).putInt("INIT", "MULTIBOOT", 0);
    ASSERT_EQ(vqbApp().CheckMultiBoot(nullptr), 1);
    const int listening = vqbApp().Instance()->listeningFd();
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
    ASSERT_TRUE(readable(listening));
    EXPECT_EQ(vqbApp().TakeHandOver(), 0);
    EXPECT_EQ(second.wait(), static_cast<int>(HandOverReply::Busy)) << "it ends, knowing it was not taken";
    char text[256] = {};
    ASSERT_GT(::read(pipeFds[0], text, sizeof text - 1), 0);
    EXPECT_NE(std::string(text).find("202"), std::string::npos) << text;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace qel::host::test
