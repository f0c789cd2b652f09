// `qelvar --help` and `-h`: the usage on standard output and status 0,
// without a display, whatever else the line holds; "--help" given as an
// option's value is that option's value, not a request for the usage. A
// word it does not take ends it with status 2, as the scripts end, before
// it has looked for a display or written anything; a start that goes on
// instead is stopped at its first file and said to have gone on.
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
        const char* says = "qelvar: start-up failed: no display was found";  // else, on standard error
    } cases[] = {
        {"--help", {"--help"}, 0, true},
        {"-h", {"-h"}, 0, true},
        {"--help after an option", {"-LOAD=prog.elf", "--help"}, 0, true},
        {"--help before an unknown word", {"--help", "-bogus"}, 0, true},
        // A value is a value: this start goes on and finds no display.
        {"--help as -LOAD's value", {"-LOAD=--help"}, 1, false},
        {"-H is no request", {"-H"}, 2, false, "qelvar: unknown argument '-H': "},
        {"--HELP is no request", {"--HELP"}, 2, false, "qelvar: unknown argument '--HELP': "},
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
            EXPECT_EQ(finished.err.rfind(c.says, 0), 0u) << finished.err;
        }
    }
}

// On a platform that draws without a display the program would start:
// nothing but the word it named stops it, and it leaves no settings, no
// runtime files and no data of its own behind.
// Without a display the word is named all the same: the display is looked
// for only once the words are taken.
TEST_F(ProcessTest, AWordTheDesktopDoesNotTakeEndsItWithStatus2AndWritesNoSettings) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
        bool display = true;  // QT_QPA_PLATFORM=offscreen, else no display at all
    } cases[] = {
        {"an unknown option", {"--bogus"}, "qelvar: unknown argument '--bogus': "},
        {"an unknown option without a display", {"--bogus"}, "qelvar: unknown argument '--bogus': ", false},
        {"-H", {"-H"}, "qelvar: unknown argument '-H': "},
        // The toolkit takes its own option and its value.
        {"after the toolkit's option", {"-style", "Fusion", "--bogus"}, "qelvar: unknown argument '--bogus': "},
        {"after the toolkit's options, without a display",
         {"-style=Fusion", "--reverse", "-platform", "xcb", "--bogus"}, "qelvar: unknown argument '--bogus': ", false},
        {"a second start's request beside it", {"-LOAD=/p.elf", "-verbose"}, "qelvar: unknown argument '-verbose': "},
        {"-LOAD without its program", {"-LOAD"}, "qelvar: -LOAD needs a value"},
        {"-LOAD without its program, without a display", {"-LOAD"}, "qelvar: -LOAD needs a value", false},
        {"-EDIT without its file", {"-EDIT=+20"}, "qelvar: -EDIT needs a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qel::test::ScopedEnvironment platform("QT_QPA_PLATFORM", c.display ? "offscreen" : nullptr);
        const qel::test::ScopedEnvironment display("DISPLAY", nullptr);
        const qel::test::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        std::vector<std::string> argv{program("qelvar")};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // A start that takes the word goes on to its settings and its lock.
        const Finished finished = runUnless(argv, somethingWrittenIn({config_, data_, runtime_}), 30s);
        ASSERT_EQ(finished.stoppedBecause, "") << "it went on instead of refusing\n" << finished.err;
        EXPECT_EQ(finished.status, 2) << finished.err;
        EXPECT_EQ(finished.err.find("no display was found"), std::string::npos) << finished.err;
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
