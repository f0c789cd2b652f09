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

}  // namespace
}  // namespace qel::settings
