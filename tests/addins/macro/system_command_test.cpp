/*
 * Checks the system command service, reached through SYSCOM, with real child processes. run
 * assembles a program with a single call, runs it on the recording ports and returns the call's
 * result word, while the command's output and the refusal messages land in ports_.output. The
 * recorder program reports its arguments in the file that QELVAR_RECORDER_OUT names, and recorded
 * reads it back. The allowed programs are part of the ports' settings, which some tests change
 * between runs.
 */
#include "addins/macro/library/host_ports.h"
#include "platform/system/temporary_files.h"
#include "support/engine_fixture.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace qel::test::macro {
namespace {

constexpr std::uint32_t kSystem = 1;
const std::string kRecorder = QELVAR_BIN_DIR "/qelvar-test-recorder";

class SystemCommand : public testing::Test {
protected:
    // Clearing the status variable here keeps a value set by an earlier test in the same process
    // from reaching the recorder.
    SystemCommand() : folder_("macro_syscom") {
        ports_.ports.process = &runner_;
        ports_.settings.systemCommands = {kRecorder, "echo", "sleep"};
        ::setenv("QELVAR_RECORDER_OUT", record().c_str(), 1);
        ::unsetenv("QELVAR_RECORDER_STATUS");
    }
    ~SystemCommand() override { ::unsetenv("QELVAR_RECORDER_OUT"); }

    std::string record() const { return (folder_.path() / "record").string(); }
    // The output is cleared first, so a check after run sees what this command wrote and nothing
    // earlier.
    std::uint32_t run(const std::string& line) {
        ports_.output.clear();
        ServiceProgram p(SYSCOM, kSystem, {line});
        auto m = runProgram(ports_, p.code);
        return m->ReadMemory(p.code.address(p.result(0)), 4);
    }
    std::string recorded() const {
        std::ifstream in(record());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    system::TemporaryFolder folder_;
    RecordingPorts ports_;
    qel::macro::SpawnedProcessRunner runner_;
};

TEST_F(SystemCommand, RunsListedProgramsWithoutAShell) {
    EXPECT_EQ(run(kRecorder + " a \"b c\" ';' '$(x)'"), 1u);
    const std::string text = recorded();
    // An argument is recorded as its length and its text. Double quotes group and vanish, so "b c"
    // counts 3; single quotes stay as plain characters, so ';' also counts 3 and '$(x)' counts 6.
    EXPECT_NE(text.find("1:a\n3:b c\n3:';'\n6:'$(x)'\n"), std::string::npos) << text;
    EXPECT_EQ(run("echo hello"), 1u);
    EXPECT_EQ(ports_.output, "hello\n");
}

TEST_F(SystemCommand, RefusesProgramsTheSettingsDoNotList) {
    // The first word has to match a listed name in full: "/bin/echo" and "echo2" are refused
    // although "echo" is listed, and "sh" is refused although its argument is a listed name.
    const std::string unlisted[] = {"ls", "/bin/echo x", "", "echo2", "sh -c echo"};
    for (const auto& line : unlisted) {
        EXPECT_EQ(run(line), 0u) << line;
        EXPECT_NE(ports_.output.find("is not an allowed system command"), std::string::npos) << line;
    }
    ports_.settings.systemCommands.clear();
    EXPECT_EQ(run("echo x"), 0u);
}

TEST_F(SystemCommand, GivesOneOnlyForStatusZero) {
    ::setenv("QELVAR_RECORDER_STATUS", "3", 1);
    EXPECT_EQ(run(kRecorder), 0u);
    // A program that is listed but cannot be started gives 0 too.
    ports_.settings.systemCommands.push_back("/nonexistent/program");
    EXPECT_EQ(run("/nonexistent/program"), 0u);
}

TEST_F(SystemCommand, StopEndsTheProgramsProcessGroup) {
    ports_.settings.systemCommands.push_back("sh");
    // The second closes its output first: the stop is still looked at.
    for (const std::string line : {"sleep 30", "sh -c \"exec >&- 2>&-; sleep 30\""}) {
        // The poll count starts again for each line, so both runs meet the stop under the same
        // conditions.
        ports_.polls = 0;
        ports_.pressFromPoll = 3;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(line), 0u) << line;
        // Far below the 30 seconds of the sleep, so a run that waited for the child to end by
        // itself would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << line;
        EXPECT_NE(ports_.output.find("did not run to its end"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace qel::test::macro
