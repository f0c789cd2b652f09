// A settings file changed by another process between two calls.
#include "platform/settings/private_profile.h"
#include "platform/settings/profile_buffers.h"
#include "profile_test_support.h"

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::settings {
namespace {

using testing::ProfileFolder;

// Runs the body in a child process and waits for it.
template <class Body>
void inChild(Body body) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProfileFolder, EditByAnotherProcessIsSeenAtOnce) {
    putText("[OTHER]\nTIMEOUT=1\n");
    PrivateProfile profile(file());
    ASSERT_EQ(profile.getInt("OTHER", "TIMEOUT", 0), 1);

    // Same size, same second: a cache keyed on size or time stamp would miss it.
    const std::string path = file();
    inChild([&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << "[OTHER]\nTIMEOUT=2\n"; });
    EXPECT_EQ(profile.getInt("OTHER", "TIMEOUT", 0), 2);

    inChild([&] { writePrivateProfileString("PARLEX", "Port", "COM1", path.c_str()); });
    EXPECT_EQ(profile.getString("parlex", "port"), "COM1");
    EXPECT_EQ(profile.sectionNames(), (std::vector<std::string>{"OTHER", "PARLEX"}));
}

TEST_F(ProfileFolder, WritersInSeveralProcessesAtOnceLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 10;
    const std::string path = file();
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                ok = writePrivateProfileString("Shared", key.c_str(), "1", path.c_str()) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(PrivateProfile(path).keyNames("Shared").size(), std::size_t(kWriters * kKeysEach));
}

}  // namespace
}  // namespace qel::settings
