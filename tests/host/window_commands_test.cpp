// The window commands' decisions: limits, bringing single windows to the
// front, refusals for missing facilities. The windows themselves are made
// and found by the application (window_hosting_test).
#include "host/frame/templates/window_commands.h"

#include <gtest/gtest.h>

#include <map>

namespace qel::host::test {
namespace {

// Scans the table the application itself uses and throws for an unknown id, so a mistyped id in a
// case fails the test instead of returning a reference to nothing.
const WindowKind& kindOf(std::uint32_t id) {
    for (const WindowKind& kind : kWindowKinds)
        if (kind.id == id) return kind;
    throw std::out_of_range("no such window kind");
}

class WindowCommandsTest : public ::testing::Test {
protected:
    WindowCommandPorts ports() {
        WindowCommandPorts p;
        // The attempt is logged even when nothing is open, so asked_ shows that activation was
        // tried before creation.
        p.activate = [this](const WindowKind& kind) {
            asked_.push_back("activate " + std::string(kind.viewClass));
            return open_ > 0 ? 1 : 0;
        };
        // Counting leaves no entry in asked_, which is why the cases for limited kinds list a
        // create alone, or nothing at all once the limit is reached.
        p.count = [this](const WindowKind&) { return open_; };
        p.create = [this](const WindowKind& kind) {
            asked_.push_back("create " + std::to_string(kind.id));
            return failCreate_ ? 0 : 1;
        };
        // operator[] yields 0 for a number the map lacks, so leaving a service out of a case is
        // the same as reporting it absent.
        p.service = [this](std::int32_t number) { return services_[number]; };
        p.running = [this] { return running_; };
        p.showError = [this](int number, const std::string& name) {
            errors_.push_back(std::to_string(number) + " " + name);
        };
        p.beep = [this] { ++beeps_; };
        return p;
    }

    int open_ = 0;
    std::vector<std::string> asked_;
    // The RAM monitor is present from the start, because without it the 41255 cases of the first
    // test would be refused before their limit is looked at.
    std::map<std::int32_t, std::int32_t> services_{{kServiceRamMonitor, 1}};
    std::vector<std::string> errors_;
    bool running_ = false;
    bool failCreate_ = false;
    int beeps_ = 0;
};

TEST_F(WindowCommandsTest, SingleKindsActivateLimitedKindsCountAndFailuresNameTheWindow) {
    struct Case {
        std::uint32_t id;
        int open;
        bool failCreate;
        std::vector<std::string> asked;
        std::vector<std::string> errors;
    };
    // Each limit is tried on both sides: with 29 Source windows open a thirtieth is created, with
    // 30 open the answer is error 200 and no create. Error 201 reports a create that returned 0.
    const std::vector<Case> cases{
        {41250, 0, false, {"activate CPrgView", "create 41250"}, {}},
        {41250, 1, false, {"activate CPrgView"}, {}},
        {41250, 0, true, {"activate CPrgView", "create 41250"}, {"201 Program"}},
        {41251, 29, false, {"create 41251"}, {}},
        {41251, 30, false, {}, {"200 Source"}},
        {41255, 9, false, {"create 41255"}, {}},
        {41255, 10, false, {}, {"200 RAM Monitor"}},
        {41253, 0, true, {"create 41253"}, {"201 Memory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        open_ = c.open;
        failCreate_ = c.failCreate;
        // All cases share one fixture, so the logs of the previous case must go first.
        asked_.clear();
        errors_.clear();
        WindowCommands(ports()).open(kindOf(c.id));
        EXPECT_EQ(asked_, c.asked);
        EXPECT_EQ(errors_, c.errors);
    }
}

TEST_F(WindowCommandsTest, MissingFacilitiesRefuseWithABeep) {
    struct Case {
        std::uint32_t id;
        std::map<std::int32_t, std::int32_t> services;
        bool running;
        bool enabled;
    };
    // 41261 needs both of its services, one alone leaves it disabled. 41211 needs its service only
    // while the target runs, and 41262 is enabled with no service at all.
    const std::vector<Case> cases{
        {41255, {}, false, false},
        {41255, {{kServiceRamMonitor, 1}}, false, true},
        {41257, {}, false, false},
        {41260, {{kServiceCLevel, 1}}, false, true},
        {41261, {{kServiceCLevel, 1}}, false, false},
        {41261, {{kServiceCLevel, 1}, {kServiceCallStack, 1}}, false, true},
        {41211, {}, true, false},
        {41211, {}, false, true},
        {41211, {{kServiceBreakWhileRunning, 1}}, true, true},
        {41262, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        services_ = c.services;
        running_ = c.running;
        WindowCommands commands(ports());
        CommandRouter router;
        commands.addTo(router);
        EXPECT_EQ(router.enabled(c.id), c.enabled);
    }
    // Opening directly, past the router, must refuse too: one beep, with no activation, creation
    // or error message. As beeps_ is never reset, the count of 1 also shows that asking the router
    // above made no sound.
    services_.clear();
    WindowCommands commands(ports());
    commands.open(kindOf(41258));
    EXPECT_EQ(beeps_, 1);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace qel::host::test
