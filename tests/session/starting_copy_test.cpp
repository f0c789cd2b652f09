// The copy of the settings a session starts from, taken while a desktop
// writes the settings file in place (a file with a second name is never
// replaced by a rename): every copy is one whole write, never a part of one
// over a part of another.
#include "session/settings_start.h"

#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::session {
namespace {

// Every key of one section, each value the same text.
std::vector<std::pair<std::string, std::string>> keysOf(char letter, std::size_t length) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int k = 0; k < 2000; ++k) entries.emplace_back("key" + std::to_string(k), std::string(length, letter));
    return entries;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Whether the text is one of the writer's whole writes.
bool wholeWrite(const std::string& text, std::size_t keys, const std::vector<std::string>& values) {
    const auto document = settings::IniDocument::parse(text);
    const auto names = document.keyNames("S");
    if (names.size() != keys) return false;
    const auto first = document.value("S", names.front());
    if (!first || std::find(values.begin(), values.end(), *first) == values.end()) return false;
    for (const auto& name : names)
        if (document.value("S", name) != *first) return false;
    return true;
}

TEST(StartingCopy, NeverHoldsHalfOfAWriteMadeInPlace) {
    system::TemporaryFolder folder("qelvar-starting-copy-");
    const auto longer = keysOf('a', 60);
    const auto shorter = keysOf('b', 3);
    const auto source = folder.path() / "qelvar.ini";
    ASSERT_TRUE(settings::PrivateProfile(source).replaceSection("S", longer));
    std::filesystem::create_hard_link(source, folder.path() / "second-name.ini");
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        (void)!::write(started[1], "!", 1);
        settings::PrivateProfile profile(source);
        for (int w = 0; w < 300; ++w)
            if (!profile.replaceSection("S", w % 2 == 0 ? shorter : longer)) ::_exit(1);
        ::_exit(0);
    }
    char go = 0;
    ASSERT_EQ(::read(started[0], &go, 1), 1);
    ::close(started[0]);
    ::close(started[1]);
    int copies = 0;
    int torn = 0;
    int status = 0;
    for (bool writing = true; writing; ++copies) {
        writing = ::waitpid(writer, &status, WNOHANG) == 0;
        const auto copy = folder.path() / ("copy-" + std::to_string(copies) + ".ini");
        copyStartingSettings(source, copy);
        if (!wholeWrite(contents(copy), longer.size(), {longer[0].second, shorter[0].second})) ++torn;
        std::filesystem::remove(copy);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    EXPECT_GT(copies, 1);
    EXPECT_EQ(torn, 0) << torn << " of " << copies << " copies held half a write";
}

}  // namespace
}  // namespace qel::session
