// The window commands over a list of open windows the test keeps: limits,
// bringing single windows to the front, refusals for missing facilities,
// and the look-ups by class name.
#include "host/frame/templates/window_commands.h"

#include <gtest/gtest.h>

#include <map>

namespace qel::host::test {
namespace {

const WindowKind& kindOf(std::uint32_t id) {
    for (const WindowKind& kind : kWindowKinds)
        if (kind.id == id) return kind;
    throw std::out_of_range("no such window kind");
}

class WindowCommandsTest : public ::testing::Test {
protected:
    WindowCommandPorts ports() {
        WindowCommandPorts p;
        p.openViews = [this] { return views_; };
        p.create = [this](const WindowKind& kind) {
            if (failCreate_) return false;
            const std::size_t n = views_.size();
            views_.push_back({std::string(kind.viewClass), std::string(kind.frameClass),
                              reinterpret_cast<void*>(n + 1), reinterpret_cast<void*>(n + 101),
                              [this, n] { activated_.push_back(n); }});
            return true;
        };
        p.service = [this](std::int32_t number) { return services_[number]; };
        p.running = [this] { return running_; };
        p.showError = [this](int number, const std::string& name) {
            errors_.push_back(std::to_string(number) + " " + name);
        };
        p.beep = [this] { ++beeps_; };
        return p;
    }

    std::vector<OpenView> views_;
    std::vector<std::size_t> activated_;
    std::map<std::int32_t, std::int32_t> services_;
    std::vector<std::string> errors_;
    bool running_ = false;
    bool failCreate_ = false;
    int beeps_ = 0;
};

TEST_F(WindowCommandsTest, LimitedKindsStopAtTheirLimit) {
    services_[kServiceRamMonitor] = 1;
    WindowCommands commands(ports());
    for (const auto& [id, limit] : {std::pair{41251u, 30}, std::pair{41255u, 10}}) {
        SCOPED_TRACE(id);
        views_.clear();
        errors_.clear();
        for (int i = 0; i < limit; ++i) commands.open(kindOf(id));
        EXPECT_EQ(commands.CountOpenMDIChildFrame(kindOf(id).viewClass), limit);
        EXPECT_TRUE(errors_.empty());
        commands.open(kindOf(id));
        EXPECT_EQ(commands.CountOpenMDIChildFrame(kindOf(id).viewClass), limit);
        EXPECT_EQ(errors_, std::vector<std::string>{"200 " + std::string(kindOf(id).errorName)});
    }
    failCreate_ = true;
    views_.clear();
    errors_.clear();
    commands.open(kindOf(41253));
    EXPECT_EQ(errors_, std::vector<std::string>{"201 Memory"});
}

TEST_F(WindowCommandsTest, SingleKindsComeToTheFront) {
    WindowCommands commands(ports());
    commands.open(kindOf(41250));
    commands.open(kindOf(41250));
    EXPECT_EQ(views_.size(), 1u);
    EXPECT_EQ(activated_, std::vector<std::size_t>{0});
    // Matching is by name: a Program window is not a Source window.
    EXPECT_EQ(commands.CountOpenMDIChildFrame("CSrcView"), 0);
}

TEST_F(WindowCommandsTest, MissingFacilitiesRefuseWithABeep) {
    struct Case {
        std::uint32_t id;
        std::map<std::int32_t, std::int32_t> services;
        bool running;
        bool enabled;
    };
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
    services_.clear();
    WindowCommands commands(ports());
    commands.open(kindOf(41258));
    EXPECT_EQ(beeps_, 1);
    EXPECT_TRUE(views_.empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(WindowCommandsTest, LookUpsMatchViewsInAnyCaseAndFramesExactly) {
    WindowCommands commands(ports());
    commands.open(kindOf(41256));
    void* view = nullptr;
    EXPECT_EQ(commands.QueryOpenWindow("ccwatchview", 0, &view), 0);
    EXPECT_EQ(commands.QueryOpenWindow("cWATCHview", 1, &view), 1);
    EXPECT_EQ(view, views_[0].view);
    EXPECT_EQ(activated_.size(), 1u);
    EXPECT_EQ(commands.QueryOpenWindow("CWatchView", 0, nullptr), 1);
    EXPECT_EQ(activated_.size(), 1u);
    EXPECT_EQ(commands.GetFrameWnd("CWatchWnd"), views_[0].frame);
    EXPECT_EQ(commands.GetFrameWnd("cwatchwnd"), nullptr);
    EXPECT_EQ(commands.QueryOpenWindow(nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace qel::host::test
