// The desktop's sockets are made and reached at every path the system can
// take: a socket address holds 107 bytes of a path, and a longer one (a
// runtime folder deep in a home folder, a long $TMPDIR) goes through its
// folder. A path nothing can reach is refused with its reason.
#include "host/frame/automation/local_socket.h"
#include "platform/system/temporary_files.h"
#include "tests/support/long_paths.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace qel::host::automation::test {
namespace {

// The longest path an address holds, its end included in sun_path.
constexpr std::size_t kAddressHolds = sizeof(sockaddr_un{}.sun_path) - 1;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

// A listener is prepared under a name of its own beside its path, a few
// characters longer: around the bound that name crosses it first.
TEST(LocalSocket, AListenerAtAPathOfAnyLengthTakesItsClients) {
    const std::string name = "automation";
    for (const std::size_t length : {std::size_t(90), kAddressHolds - 6, kAddressHolds, kAddressHolds + 1,
                                     std::size_t(300), std::size_t(2000)}) {
        system::TemporaryFolder root{"qelvar-socket-"};
        const auto socket = qel::test::folderForLength(root.path(), 1 + name.size(), length) / name;
        SCOPED_TRACE("a path of " + std::to_string(socket.native().size()) + " characters");
        std::string why;
        const auto listener = listenAt(socket, 4, why);
        ASSERT_TRUE(listener) << why;
        const auto address = SocketAddress::of(socket, why);
        ASSERT_TRUE(address) << why;
        EXPECT_EQ(address->throughFolder(), socket.native().size() > kAddressHolds);

        const auto client = connectTo(socket);
        ASSERT_TRUE(client) << "the client could not connect: " << std::strerror(errno);
        pollfd ready{listener.get(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the listener never heard the client";
        const system::UniqueFd served(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(served) << std::strerror(errno);
        ASSERT_EQ(::send(client.get(), "q", 1, MSG_NOSIGNAL), 1);
        char byte = 0;
        EXPECT_EQ(::recv(served.get(), &byte, 1, MSG_DONTWAIT), 1);
        EXPECT_EQ(byte, 'q');
        EXPECT_EQ(namesIn(socket.parent_path()), std::vector<std::string>{name})
            << "the name it was prepared under stayed";
    }
}

TEST(LocalSocket, APathNoAddressReachesIsRefusedWithItsReason) {
    system::TemporaryFolder root{"qelvar-socket-"};
    const auto deep = qel::test::folderForLength(root.path(), 0, 2 * kAddressHolds);
    // Past what the system takes as a path, though every folder on the way
    // could be made.
    std::filesystem::path beyond = deep;
    while (beyond.native().size() <= PATH_MAX) beyond /= std::string(qel::test::kFolderNameLength, 'b');
    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* why;
    };
    const Case cases[] = {
        {"no path", "", "names no file"},
        {"a long path that ends in its folder", deep.native() + "/", "names no file"},
        {"a file name alone longer than an address holds", deep / std::string(kAddressHolds, 'n'),
         "its file name alone does not fit"},
        {"a long path in a folder that is not there", deep / "missing" / "automation",
         "its folder cannot be opened: No such file or directory"},
        {"a path longer than the system takes", beyond / "automation",
         "its folder cannot be opened: File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(SocketAddress::of(c.path, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        why.clear();
        EXPECT_FALSE(listenAt(c.path, 4, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        errno = 0;
        EXPECT_FALSE(connectTo(c.path));
        EXPECT_NE(errno, 0) << "a refused connection without its reason";
    }
    EXPECT_EQ(namesIn(deep), std::vector<std::string>{}) << "a refused listener left a file";
}

}  // namespace
}  // namespace qel::host::automation::test
