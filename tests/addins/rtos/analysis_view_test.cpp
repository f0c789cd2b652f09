// The kernel analysis view over hand-filled analysis records: the rows of
// its three modes, the clicks that step the indicator through the
// occurrences of an extreme or onto a call, the pick-up command, scrolling
// and its settings; then the Qt view drawn offscreen.
#include "addins/rtos/kntrace/analysis_view_model.h"
#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "rtos_fixture.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>

namespace qel::rtos::test {
namespace {

// Results held in plain members that a test can read and change between calls. The model reads
// rows and texts from here and reports clicks through PlaceIndicator, which moves the indicator
// that MarkerTime gives back, so a click affects what the next row or click sees.
class HandFilledResults final : public KernelAnalysisResults {
public:
    // The order of the appends fixes the item positions the tests expect: segments at 0, 1, 2 and
    // 4 with times 100, 160, 200 and 300, and the calls at 3 and 5.
    HandFilledResults() {
        const ContextSegment& s0 = items.appendSegment({30, {22, 0, 1}, {20, 1, 1}, 100.0, 0.0});
        items.appendSegment({31, {20, 1, 1}, {21, 5, 1}, 160.0, 0.0});
        const ContextSegment& s2 = items.appendSegment({30, {21, 5, 1}, {21, 63, 1}, 200.0, 0.0});
        SystemCallRecord call;
        call.sequence = 1;
        call.wordCount = 6;
        call.words = {0x022, 0, 0x10, 0, 0, 0};
        // The first call belongs to the segment at 200, so item 3 has time 200.
        call.owningSegment = &s2;
        calls.push_back(&items.appendCall(call));
        items.appendSegment({30, {21, 63, 1}, {20, 1, 1}, 300.0, 0.0});
        call.sequence = 2;
        // The second call belongs to the first segment, so item 5 has time 100 although it comes
        // last in the list.
        call.owningSegment = &s0;
        calls.push_back(&items.appendCall(call));
        // The rows of the run-time mode. The last two contexts get no statistics, which covers the
        // rows without a record.
        contexts = {{20, 1, 1}, {21, 5, 1}, {22, 0, 1}, {20, 0, 1}};
        RunStatistics task = NewRunStatistics({20, 1, 1});
        task.count = 3;
        task.longest = 60;
        // These items lie at 100, 200 and 300, so an indicator at 160 is on none of them.
        task.longestAt = {0, 3, 4};
        task.shortest = 10;
        task.shortestAt = {3};
        task.average = 30;
        task.total = 90;
        task.share = 0.45;
        stats.emplace(1, task);
        RunStatistics handler = NewRunStatistics({21, 5, 1});
        handler.count = 1;
        handler.longest = handler.shortest = handler.average = handler.total = 40;
        // Item 1 lies at 160, where the indicator starts.
        handler.longestAt = {1};
        handler.share = 0.2;
        stats.emplace(2, handler);
        latency.context = {20, 1, 1};
        latency.samples = 2;
        latency.longest = 8;
        latency.longestAt = {4};
        // Points into this same object, so a copy would still refer to the latency record of its
        // source.
        latencyRows = {&latency};
    }
    bool HasResults() const override { return has; }
    const std::vector<TraceContext>& RunTimeRows() const override { return contexts; }
    // Compares by kind and id, and gives null for a context without statistics. The pointer leads
    // into the map, so changes made through it stay.
    RunStatistics* FindRunStatistics(const TraceContext& c) override {
        for (auto& [id, s] : stats) {
            if (s.context == c) return &s;
        }
        return nullptr;
    }
    const std::vector<LatencyStatistics*>& ReadyRunRows() override { return latencyRows; }
    const std::vector<const SystemCallRecord*>& SystemCallRows() const override { return shown; }
    const AnalysisItemList& Items() const override { return items; }
    double MarkerTime(int marker) const override { return marker == kIndicator ? indicator : 0.0; }
    // Logs the position, with -1 for none, and then moves the indicator to that item's time;
    // without a position the time becomes 0.
    void PlaceIndicator(ItemPosition position) override {
        placed.push_back(position ? static_cast<int>(*position) : -1);
        indicator = ItemTime(items.ItemAt(position));
    }
    // Of the conditions only the names are kept, and BuildPickUpList takes an empty list of names
    // as no filter.
    void SetPickUpCriteria(const SystemCallCriteria& c) override { picked = c.names; }
    void ClearPickUp() override { picked.clear(); }
    // shown stays empty until this has run, so tests that look at calls run it first. With a
    // filter set it keeps the second call, whatever names were asked for.
    void BuildPickUpList() override {
        shown.clear();
        for (const SystemCallRecord* c : calls) {
            if (picked.empty() || c->sequence == 2) shown.push_back(c);
        }
    }
    std::string TaskNameText(std::uint32_t task) const override { return "(task" + std::to_string(task) + ")"; }
    std::string HandlerNameText(std::uint32_t vector) const override { return "(int" + std::to_string(vector) + ")"; }
    std::string HandlerAddressText(std::uint32_t vector) const override { return "0F00" + std::to_string(vector); }
    std::string TimeText(double cycles) const override { return std::to_string(static_cast<int>(cycles)) + "c"; }
    // The texts are the same for both calls; the time alone tells the rows apart.
    CallTexts DecodeCall(const SystemCallRecord& c) const override {
        return {"dly_tsk", {"dlytim=H'10"}, {"ercd=E_OK"}, TimeText(ItemTime({kSystemCallItem, nullptr, nullptr, &c}))};
    }
    // Matches the handler in the second run-time row, the one expected to be hatched.
    bool IsNonKernelHandler(const TraceContext& c) const override { return c.kind == 21 && c.id == 5; }
    std::uint32_t RunColour() const override { return 0x00000000; }

    AnalysisItemList items;
    std::vector<const SystemCallRecord*> calls;
    std::vector<const SystemCallRecord*> shown;
    std::vector<TraceContext> contexts;
    std::map<int, RunStatistics> stats;
    LatencyStatistics latency;
    std::vector<LatencyStatistics*> latencyRows;
    std::vector<std::string> picked;
    std::vector<int> placed;
    double indicator = 160.0;
    bool has = true;
};

// The row must exist: without results Row gives nothing to dereference.
std::vector<std::string> cells(KernelAnalysisViewModel& m, int row) { return m.Row(row)->cells; }

TEST(KernelAnalysisModel, RowsOfTheThreeModes) {
    HandFilledResults results;
    results.BuildPickUpList();
    KernelAnalysisViewModel m;
    m.SetResults(&results);
    m.SetMetrics(8, 10);
    m.RecalcColumns();
    m.OnSize(1200, 200);
    // The first two cells belong to handlers and stay empty for a task. The share of 0.45 is shown
    // as a percentage padded to six characters.
    EXPECT_EQ(cells(m, 0), (std::vector<std::string>{"", "", "  1", "(task1)", "    3", "60c", "10c", "30c", "90c",
                                                     " 45.00", ""}));
    EXPECT_EQ(cells(m, 1), (std::vector<std::string>{"  5", "0F005", "", "(int5)", "    1", "40c", "40c", "40c",
                                                     "40c", " 20.00", ""}));
    // A context without statistics shows zeros and no bar.
    EXPECT_EQ(cells(m, 2)[3], "Unknown");
    EXPECT_EQ(cells(m, 2)[9], "  0.00");
    // -1 means that no bar is drawn, as opposed to a bar of length 0.
    EXPECT_EQ(m.Row(2)->ratio, -1.0);
    EXPECT_EQ(cells(m, 3)[3], "Idle");
    EXPECT_TRUE(m.Row(1)->hatched);
    // The indicator stands on the longest run's occurrence at 160.
    EXPECT_FALSE(m.Row(0)->inverted[5]);
    // Cell 5 is the longest time. Row 1 has its occurrence at 160, while those of row 0 lie at
    // 100, 200 and 300.
    EXPECT_TRUE(m.Row(1)->inverted[5]);
    m.SelectMode(1);
    // The record sets just the sample count and the longest time, so the other two times show 0.
    EXPECT_EQ(cells(m, 0), (std::vector<std::string>{"  1", "(task1)", "     2", "8c", "0c", "0c"}));
    m.SelectMode(2);
    EXPECT_EQ(cells(m, 0), (std::vector<std::string>{"1", "dly_tsk", "dlytim=H'10", "ercd=E_OK", "200c"}));
    // The first call's time is 200 and the indicator is still at 160.
    EXPECT_FALSE(m.Row(0)->rowInverted);
    results.indicator = 100.0;
    // The second call takes 100 from its owning segment, so its row is the one marked now.
    EXPECT_TRUE(m.Row(1)->rowInverted);
    EXPECT_EQ(m.Row(5)->cells[1], "");  // beyond the list
    // A row beyond the list is blank, but without results there is no row at all.
    results.has = false;
    EXPECT_FALSE(m.Row(0));
}

TEST(KernelAnalysisModel, ClicksStepThroughTheOccurrencesAndFollowCalls) {
    HandFilledResults results;
    results.BuildPickUpList();
    KernelAnalysisViewModel m;
    m.SetResults(&results);
    m.SetMetrics(8, 10);
    m.RecalcColumns();
    m.OnSize(1200, 200);
    // Four pixels into the column of the longest times, clear of its left edge.
    const int maxX = m.Column(0, 5).left + 4;
    // Row 0 at y 10-19: four clicks visit the three occurrences and start again.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(m.Press(maxX, 15));
    // The indicator starts at 160, on none of the three, and the first click goes to the first
    // occurrence; after item 4 the clicks begin again at item 0.
    EXPECT_EQ(results.placed, (std::vector<int>{0, 3, 4, 0}));
    // With a header and rows of 10 pixels, y 35 falls in row 2 and y 95 would be row 8, past the
    // four rows.
    EXPECT_FALSE(m.Press(maxX, 35));  // the unknown context has no record
    EXPECT_FALSE(m.Press(maxX, 95));  // below the rows
    m.SelectMode(2);
    results.placed.clear();
    EXPECT_TRUE(m.Press(30, 25));  // the second call, item 5
    EXPECT_EQ(results.placed, std::vector<int>{5});
    // Pick up: on with the dialog's conditions, off without one.
    EXPECT_TRUE(m.CommandState(kna_command::kPickUp).enabled);
    // The function plays the dialog. Its conditions reach SetPickUpCriteria and the list is built
    // again, which leaves one of the two calls.
    m.TogglePickUp([] { return std::optional<SystemCallCriteria>(SystemCallCriteria{1, {"dly_tsk"}, {}, {}, 0, {}, {}, {}}); });
    EXPECT_TRUE(m.PickUpOn());
    EXPECT_EQ(m.RowCount(), 1);
    m.TogglePickUp([]() -> std::optional<SystemCallCriteria> {
        ADD_FAILURE() << "no dialog when the filter goes off";
        return std::nullopt;
    });
    EXPECT_FALSE(m.PickUpOn());
    EXPECT_EQ(m.RowCount(), 2);
    // A dialog that returns no conditions leaves the filter off.
    m.TogglePickUp([] { return std::optional<SystemCallCriteria>(); });
    EXPECT_FALSE(m.PickUpOn());
    m.SelectMode(0);
    // The command was enabled in the system call mode above and is not in the run-time mode.
    EXPECT_FALSE(m.CommandState(kna_command::kPickUp).enabled);
}

TEST(KernelAnalysisModel, ScrollingAndSettings) {
    HandFilledResults results;
    KernelAnalysisViewModel m;
    m.SetResults(&results);
    m.SetMetrics(8, 10);
    m.RecalcColumns();
    m.OnSize(1200, 30);  // two rows shown of four
    // Four rows less the two that fit make 2 the last top row; the second number is the current
    // one.
    EXPECT_EQ(m.ScrollBar(), (std::pair{2, 0}));
    // The results fit the old top row less the new one: two steps down give -1 each, a further
    // step at the end gives 0, and going back to the first row gives 2.
    EXPECT_EQ(m.ScrollAction(1, 0), -1);
    EXPECT_EQ(m.ScrollAction(6, 0), -1);
    EXPECT_EQ(m.TopRow(), 2);
    EXPECT_EQ(m.ScrollAction(1, 0), 0);
    EXPECT_EQ(m.ScrollAction(5, 0), 2);
    // Column widths are kept for some columns only.
    ASSERT_TRUE(m.Press(m.Column(0, 4).right, 5));
    // Dragging the right edge to 80 pixels from the left one makes the column 10 characters wide
    // at 8 pixels a character.
    m.MoveDrag(m.Column(0, 4).left + 80);
    m.EndDrag();
    EXPECT_EQ(m.Column(0, 4).width, 10);
    m.SelectMode(2);
    const std::string saved = m.SaveView();
    // The mode comes first, then the widths, so the dragged column 4 is the sixth number.
    EXPECT_EQ(saved, "2,5,8,5,12,10,18,8,0,5,12,8,18,18,0,4,13,35,35");
    KernelAnalysisViewModel back;
    back.LoadView(saved);
    EXPECT_EQ(back.Mode(), 2);
    EXPECT_EQ(back.Column(0, 4).width, 10);
}

TEST(KernelAnalysisModel, StoredWidthsOutsideWhatTheViewSavesReadAsTheDefaults) {
    struct Case {
        std::string stored;
        int mode;
        int firstWidth;
        int secondWidth;
    };
    // 1000 is still accepted and 1001 is not. An unknown mode, a negative width, a missing one and
    // one too large for 32 bits fall back to mode 0 and to the default widths 5 and 8, each value
    // on its own.
    const Case cases[] = {
        {"1,7,1000", 1, 7, 1000},
        {"7,-3", 0, 5, 8},
        {"0,2147483647,1001", 0, 5, 8},
        {"0,16777215,99999999999", 0, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        KernelAnalysisViewModel m;
        m.LoadView(c.stored);
        EXPECT_EQ(m.Mode(), c.mode);
        EXPECT_EQ(m.Column(0, 0).width, c.firstWidth);
        EXPECT_EQ(m.Column(0, 1).width, c.secondWidth);
        // The pixel edges follow from the widths without overflow.
        m.SetMetrics(8, 10);
        m.RecalcColumns();
        m.OnSize(1200, 30);
        EXPECT_EQ(m.Column(0, 1).left, m.Column(0, 0).right);
        // Two columns at the largest accepted width of 1000 characters, 8 pixels each.
        EXPECT_LE(m.Column(0, 1).right, 2 * 1000 * 8);
    }
}

class AnalysisViewTest : public RtosTargetTest {};

TEST_P(AnalysisViewTest, TheViewDrawsItsModesOffscreen) {
    HandFilledResults results;
    results.BuildPickUpList();
    // The view takes its results from this global setting, so it is set before the view is made.
    // The inner block destroys the view before the setting is cleared and the results go out of
    // scope.
    setKernelAnalysisResults(&results);
    {
        CKNAnalyzeView view;
        view.resize(1100, 160);
        view.show();
        view.OnInitialUpdate();
        // Lets the pending show, resize and paint events run before the view is checked and
        // grabbed.
        QApplication::processEvents();
        EXPECT_EQ(view.Model().RowCount(), 4);
        ASSERT_TRUE(view.grab().save(QString::fromStdString(artifact("kn-analyze-run-time.png").string())));
        view.OnCommand(kna_command::kSystemCall);
        EXPECT_EQ(view.Model().Mode(), 2);
        ASSERT_TRUE(view.grab().save(QString::fromStdString(artifact("kn-analyze-system-call.png").string())));
    }
    setKernelAnalysisResults(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, AnalysisViewTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
