// The desktop started where no display can be had: it says so and how else
// to run, and ends with status 1, instead of Qt's abort.
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/support/scoped_environment.h"

#include <string>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ProcessTest, ADesktopWithoutADisplaySaysSoAndEndsWithStatusOne) {
    const struct {
        const char* name;
        const char* display;  // DISPLAY; null: not set
        const char* platform;  // QT_QPA_PLATFORM; null: not set
        const char* says;
    } cases[] = {
        {"nothing named", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"the X platform asked for", nullptr, "xcb", "the platform \"xcb\" needs a display"},
        {"a display nobody serves", ":987", nullptr, "the display \":987\" could not be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qel::test::ScopedEnvironment display("DISPLAY", c.display);
        const qel::test::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        const qel::test::ScopedEnvironment platform("QT_QPA_PLATFORM", c.platform);
        const Finished finished = run({program("qelvar")}, {}, 30s);
        EXPECT_EQ(finished.status, 1) << finished.err;
        EXPECT_NE(finished.err.find("qelvar: start-up failed: no display was found"), std::string::npos)
            << finished.err;
        EXPECT_NE(finished.err.find(c.says), std::string::npos) << finished.err;
        EXPECT_NE(finished.err.find("scripts/run --interactive"), std::string::npos) << finished.err;
        EXPECT_EQ(finished.err.find("Reinstalling the application"), std::string::npos) << finished.err;
    }
}

}  // namespace
}  // namespace qel::host::automation::test
