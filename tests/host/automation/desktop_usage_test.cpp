// `qelvar --help` and `-h`: the usage on standard output and status 0,
// without a display, whatever else the line holds; "--help" given as an
// option's value is that option's value, not a request for the usage. A
// word it does not take ends it with status 2, as the scripts end, before
// it has written anything.
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/support/scoped_environment.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ProcessTest, TheDesktopPrintsItsUsageWithoutADisplay) {
    const qel::test::ScopedEnvironment display("DISPLAY", nullptr);
    const qel::test::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const qel::test::ScopedEnvironment platform("QT_QPA_PLATFORM", nullptr);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        bool usage;  // the usage on standard output, nothing on standard error
    } cases[] = {
        {"--help", {"--help"}, 0, true},
        {"-h", {"-h"}, 0, true},
        {"--help after an option", {"-LOAD=prog.elf", "--help"}, 0, true},
        {"--help before an unknown word", {"--help", "-bogus"}, 0, true},
        // A value is a value: this start goes on and finds no display.
        {"--help as -LOAD's value", {"-LOAD=--help"}, 1, false},
        {"-H is no request", {"-H"}, 1, false},
        {"--HELP is no request", {"--HELP"}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{program("qelvar")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const Finished finished = run(argv, {}, 30s);
        EXPECT_EQ(finished.status, c.status) << finished.err;
        if (c.usage) {
            EXPECT_EQ(finished.out.rfind("usage: qelvar ", 0), 0u) << finished.out;
            for (const char* option : {"-LOAD=program", "-EDIT=file+line", "-SCRI=script", "script.scr",
                                       "-INITDIR=folder", "-PROFILENAME=name", "-UnRegister", "-RegServer",
                                       "-UnregServer", "-Automation", "-ed=", "-zim=", "--help, -h"})
                EXPECT_NE(finished.out.find(option), std::string::npos) << option << "\n" << finished.out;
            EXPECT_EQ(finished.err, "");
        } else {
            EXPECT_EQ(finished.out, "");
            EXPECT_NE(finished.err.find("qelvar: start-up failed: no display was found"), std::string::npos)
                << finished.err;
        }
    }
}

// On a platform that draws without a display the program would start:
// nothing but the word it named stops it, and it leaves no settings, no
// runtime files and no data of its own behind.
TEST_F(ProcessTest, AWordTheDesktopDoesNotTakeEndsItWithStatus2AndWritesNoSettings) {
    const qel::test::ScopedEnvironment platform("QT_QPA_PLATFORM", "offscreen");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"an unknown option", {"--bogus"}, "qelvar: unknown argument '--bogus': "},
        {"-H", {"-H"}, "qelvar: unknown argument '-H': "},
        // The toolkit takes its own option and its value.
        {"after the toolkit's option", {"-style", "Fusion", "--bogus"}, "qelvar: unknown argument '--bogus': "},
        {"a second start's request beside it", {"-LOAD=/p.elf", "-verbose"}, "qelvar: unknown argument '-verbose': "},
        {"-LOAD without its program", {"-LOAD"}, "qelvar: -LOAD needs a value"},
        {"-EDIT without its file", {"-EDIT=+20"}, "qelvar: -EDIT needs a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{program("qelvar")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const Finished finished = run(argv, {}, 30s);
        EXPECT_EQ(finished.status, 2) << "-1: it started and was killed\n" << finished.err;
        EXPECT_EQ(finished.err.rfind(c.says, 0), 0u) << finished.err;
        EXPECT_NE(finished.err.find("(see qelvar --help)"), std::string::npos) << finished.err;
        EXPECT_EQ(finished.out, "");
        for (const auto& folder : {config_, data_, runtime_}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
                ADD_FAILURE() << "left behind: " << entry.path();
        }
    }
}

}  // namespace
}  // namespace qel::host::automation::test
