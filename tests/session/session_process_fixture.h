// qelvar-session run as a separate process, its output and exit status read
// as a terminal user would see them, in a folder of its own per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qel::test {

struct SessionOutcome {
    int status = -1;
    std::string output;  // standard output and standard error, as they came
};

class SessionProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the session with the arguments (already quoted for the shell),
    // its standard input fed from `input` (empty: nothing), with
    // XDG_CONFIG_HOME set to config() and the working folder folder().
    // The output is standard output and standard error as they came, or
    // standard output alone.
    enum class Streams { Both, OutputOnly };
    SessionOutcome runSession(const std::string& arguments, const std::filesystem::path& input = {},
                              Streams streams = Streams::Both) const;

    std::filesystem::path write(const std::string& name, const std::string& text) const;
    static std::string readFile(const std::filesystem::path& path);
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    const std::filesystem::path& folder() const { return folder_; }
    // The per-user settings root of the runs: config()/qelvar.
    std::filesystem::path config() const { return folder_ / "config"; }

private:
    std::filesystem::path folder_;
};

}  // namespace qel::test
