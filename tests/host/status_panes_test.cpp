// The status panes' rule: the caret pane and the four target panes never
// show together, and each setter's null text means what the pane needs.
#include "host/frame/mainframe/status_panes.h"

#include <gtest/gtest.h>

namespace qel::host::test {
namespace {

struct PaneView {
    bool collapsed;
    const char* text;
};

void expectPane(const StatusPanes& panes, int index, PaneView expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(panes.pane(index).collapsed, expected.collapsed);
    EXPECT_EQ(panes.pane(index).text, expected.text);
}

TEST(StatusPanes, TargetPanesShowWhileNothingIsEdited) {
    int edits = 0;
    StatusPanes panes([&] { return edits; });
    panes.SetStatusCommType("SIM");
    panes.SetStatusMeasure("120");
    panes.SetStatusRunState(1);
    panes.SetStatusBreak("BREAK: ---");
    panes.SetStatusEditPos("EDIT: ( 00012, 00003 )");
    expectPane(panes, kConnectionPane, {false, "SIM"});
    expectPane(panes, kMeasurePane, {false, "120"});
    expectPane(panes, kRunStatePane, {false, " MCU : RUN "});
    expectPane(panes, kBreakPane, {false, "BREAK: ---"});
    expectPane(panes, kEditPane, {true, ""});
    panes.SetStatusRunState(0);
    expectPane(panes, kRunStatePane, {false, " MCU : STOP "});
    // Anything but 1 is the stopped text.
    panes.SetStatusRunState(260);
    expectPane(panes, kRunStatePane, {false, " MCU : STOP "});
}

TEST(StatusPanes, EditingCollapsesTheTargetPanesUntilTheirNextUpdate) {
    int edits = 0;
    StatusPanes panes([&] { return edits; });
    panes.SetStatusMeasure("77");
    panes.SetStatusBreak("3");
    edits = 2;
    panes.SetStatusCommType("SIM");
    panes.SetStatusMeasure(nullptr);
    panes.SetStatusRunState(1);
    panes.SetStatusBreak("4");
    panes.SetStatusEditPos(nullptr);
    for (int pane = kConnectionPane; pane <= kBreakPane; ++pane) expectPane(panes, pane, {true, ""});
    // The caret pane shows the text it was first given.
    expectPane(panes, kEditPane, {false, "EDIT: ( 00000, 00000 )"});
    panes.SetStatusEditPos("EDIT: ( 00004, 00010 )");
    expectPane(panes, kEditPane, {false, "EDIT: ( 00004, 00010 )"});

    edits = 0;
    panes.SetStatusMeasure(nullptr);
    panes.SetStatusBreak("5");
    panes.SetStatusEditPos(nullptr);
    // The time kept while editing comes back; the caret pane goes.
    expectPane(panes, kMeasurePane, {false, "77"});
    expectPane(panes, kBreakPane, {false, "5"});
    expectPane(panes, kEditPane, {true, ""});
}

TEST(StatusPanes, NullTextsCollapseTheConnectionAndBreakPanes) {
    StatusPanes panes([] { return 0; });
    panes.SetStatusCommType("LAN:10.0.0.2");
    panes.SetStatusBreak("2");
    panes.SetStatusCommType(nullptr);
    panes.SetStatusBreak(nullptr);
    expectPane(panes, kConnectionPane, {true, ""});
    expectPane(panes, kBreakPane, {true, ""});
    panes.SetStatusCommType("");
    expectPane(panes, kConnectionPane, {true, ""});
}

TEST(StatusPanes, TheTimePaneStaysCollapsedUntilARunWasTimed) {
    StatusPanes panes([] { return 0; });
    panes.SetStatusCommType("LAN:127.0.0.1");
    panes.SetStatusMeasure(nullptr);
    panes.SetStatusRunState(0);
    // The link and the state, with nothing between them that reads like a port.
    expectPane(panes, kConnectionPane, {false, "LAN:127.0.0.1"});
    expectPane(panes, kMeasurePane, {true, ""});
    expectPane(panes, kRunStatePane, {false, " MCU : STOP "});
    panes.SetStatusMeasure("1500");
    expectPane(panes, kMeasurePane, {false, "1500"});
}

}  // namespace
}  // namespace qel::host::test
