/*
 * Gives each test a folder of its own under the system's temporary directory and runs the session
 * program there through a shell. SetUp has to fill folder_ before runSession or write is used,
 * since both build on that path. runSession blocks until the program has ended, then hands back
 * its text and exit status, and TearDown deletes the folder with whatever the run left in it.
 */
#include "session_process_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace qel::test {

void SessionProcessTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A case of a table is named "Case/N": one folder, not a folder in a
    // folder that the removal would leave behind.
    std::string name = info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() /
              ("qelvar-session-test-" + std::to_string(::getpid()) + "-" + name);
    // Process numbers come round again, so a folder left by a run that died is cleared first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void SessionProcessTest::TearDown() { std::filesystem::remove_all(folder_); }

SessionOutcome SessionProcessTest::runSession(const std::string& arguments,
                                              const std::filesystem::path& input, Streams streams) const {
    // A bound on the whole run, so a fault shows as a failure, never a hang.
    const std::string command = "cd " + quoted(folder_) + " && XDG_CONFIG_HOME=" + quoted(config()) +
                                " timeout 60 " + std::string(QELVAR_BIN_DIR) + "/qelvar-session " + arguments +
                                " < " + (input.empty() ? std::string("/dev/null") : quoted(input)) +
                                (streams == Streams::Both ? " 2>&1" : " 2>/dev/null");
    SessionOutcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // The caller then sees status -1 and no output.
    if (!pipe) return outcome;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        outcome.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    // An end by signal has no exit code and becomes -1; a run cut off by timeout exits normally,
    // with 124.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::filesystem::path SessionProcessTest::write(const std::string& name, const std::string& text) const {
    const auto path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string SessionProcessTest::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qel::test
