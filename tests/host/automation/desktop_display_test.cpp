// The desktop started where no display can be had: it says so and how else
// to run, and ends with status 1, instead of Qt's abort; asked for a
// platform the toolkit does not have, it names that platform instead.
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
        bool noDisplay;  // said to have found no display
    } cases[] = {
        {"nothing named", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set", true},
        {"the X platform asked for", nullptr, "xcb", "the platform \"xcb\" needs a display", true},
        {"a display nobody serves", ":987", nullptr, "the display \":987\" could not be opened", true},
        // A platform the toolkit does not have is named, with those it
        // has: the display has nothing to do with it.
        {"a platform the toolkit does not have, with a display", ":987", "bogusplat",
         "the platform \"bogusplat\" could not be loaded: the toolkit has no platform plugin of that name (it has ",
         false},
        {"a platform the toolkit does not have, without one", nullptr, "bogusplat",
         "the platform \"bogusplat\" could not be loaded", false},
        {"one the toolkit does not have before the X platform", ":987", "bogusplat;xcb",
         "the platform \"bogusplat\" could not be loaded", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qel::test::ScopedEnvironment display("DISPLAY", c.display);
        const qel::test::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        const qel::test::ScopedEnvironment platform("QT_QPA_PLATFORM", c.platform);
        const Finished finished = run({program("qelvar")}, {}, 30s);
        EXPECT_EQ(finished.status, 1) << finished.err;
        EXPECT_NE(finished.err.find("qelvar: start-up failed: "), std::string::npos) << finished.err;
        EXPECT_EQ(finished.err.find("no display was found") != std::string::npos, c.noDisplay) << finished.err;
        EXPECT_NE(finished.err.find(c.says), std::string::npos) << finished.err;
        if (c.noDisplay) EXPECT_NE(finished.err.find("scripts/run --interactive"), std::string::npos) << finished.err;
        // The platforms it has include the one that draws without a display.
        if (c.platform && std::string(c.platform).starts_with("bogusplat"))
            EXPECT_NE(finished.err.find("offscreen"), std::string::npos) << finished.err;
        EXPECT_EQ(finished.err.find("Reinstalling the application"), std::string::npos) << finished.err;
    }
}

}  // namespace
}  // namespace qel::host::automation::test
