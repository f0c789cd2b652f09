// The kernel trace's colours and row order as the profile keeps them.
#include "addins/rtos/kntrace/trace_display_settings.h"
#include "addins/rtos/kntrace/trace_dialog_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qel::rtos {
namespace {

// The callbacks handed out by profile() hold the address of this object, so it has to outlive them
// and must not be moved or copied while they are in use.
struct MemoryProfile {
    std::map<std::string, std::map<std::string, std::string>> sections;
    int reads = 0;
    TraceProfile profile() {
        TraceProfile p;
        p.read = [this](const std::string& s, const std::string& k) {
            // Counted before the lookup, so a read that finds nothing counts too; the test with
            // the huge count relies on that.
            ++reads;
            // find instead of [] keeps a read from creating an empty section. A missing section, a
            // missing key and an empty value all read as the empty string.
            auto sec = sections.find(s);
            if (sec == sections.end()) return std::string();
            auto v = sec->second.find(k);
            return v == sec->second.end() ? std::string() : v->second;
        };
        p.write = [this](const std::string& s, const std::string& k, const std::string& v) { sections[s][k] = v; };
        p.removeSection = [this](const std::string& s) { sections.erase(s); };
        return p;
    }
};

// Each row becomes kind/id:visible, with blanks between rows, so one string comparison checks
// order and visibility together: {20, 2, 1} gives "20/2:1".
std::string order(const std::vector<TraceContext>& contexts) {
    std::string text;
    for (const TraceContext& c : contexts)
        text += (text.empty() ? "" : " ") + std::to_string(c.kind) + "/" + std::to_string(c.id) + ":" +
                std::to_string(c.visible);
    return text;
}

std::vector<TraceContext> fiveRows() {
    return {{21, 20, 1}, {21, 63, 1}, {20, 0, 1}, {20, 2, 1}, {22, 0, 1}};
}

TEST(TraceColors, KeysParseAsHexAndAbsentKeysKeepTheirDefaults) {
    MemoryProfile store;
    store.sections[kColorSection]["COLOR_RDY"] = "ff";
    // An empty value counts as an absent key, so the default 0x00404040 stays instead of becoming
    // 0.
    store.sections[kColorSection]["COLOR_SUS"] = "";
    KernelTraceColors colors = defaultKernelTraceColors();
    LoadKernelTraceColors(colors, store.profile());
    EXPECT_EQ(colors[COLOR_RDY], 0x000000FFu);
    EXPECT_EQ(colors[COLOR_SUS], 0x00404040u);
    EXPECT_EQ(colors[COLOR_RUN], 0u);
    // State 0x80 shows the colour loaded above, so the lookup uses the table passed in and not the
    // defaults.
    EXPECT_EQ(TaskStateColor(colors, 0x80), 0x000000FFu);
    EXPECT_EQ(TaskStateColor(colors, 0x03), 0u);
    EXPECT_EQ(TipColor(colors, kTaskStateItem), 0x00C0FF80u);

    // A stray key must be gone after saving: the section then holds exactly kKernelTraceColors
    // keys, which takes clearing it before writing.
    store.sections[kColorSection]["SOMETHING_ELSE"] = "1";
    SaveKernelTraceColors(colors, store.profile());
    ASSERT_EQ(store.sections[kColorSection].size(), kKernelTraceColors);
    EXPECT_EQ(store.sections[kColorSection]["COLOR_RDY"], "ff");
    EXPECT_EQ(store.sections[kColorSection]["COLOR_TIP_SYSCALL"], "80ffff");
}

TEST(TraceColors, EachKeyMatchesTheColourDialogsEntry) {
    const KernelTraceColors colors = defaultKernelTraceColors();
    const TraceColours dialog = defaultTraceColours();
    // The two default tables are ordered differently, so colorDialogIndex maps each index before
    // the colours are compared.
    for (std::size_t i = 0; i < kKernelTraceColors; ++i)
        EXPECT_EQ(colors[i], dialog[colorDialogIndex(i)]) << kernelTraceColorKey(i);
}

TEST(ContextOrder, MovesLandAboveTheRowThatWasAtTheTarget) {
    MemoryProfile store;
    struct Case {
        long long from, to;
        const char* result;
    };
    // Rows are numbered 0 to 4. Moving 0 to 3 puts 21/20 directly above 20/2, which is index 2
    // once the row has left its old place. A target of 7 means the end, -3 the top, and a source
    // of 5 names no row and changes nothing.
    for (const Case& c : {Case{0, 3, "21/63:1 20/0:1 21/20:1 20/2:1 22/0:1"},
                          Case{0, 7, "21/63:1 20/0:1 20/2:1 22/0:1 21/20:1"},
                          Case{4, -3, "22/0:1 21/20:1 21/63:1 20/0:1 20/2:1"},
                          Case{5, 0, "21/20:1 21/63:1 20/0:1 20/2:1 22/0:1"}}) {
        std::vector<TraceContext> rows = fiveRows();
        MoveContext(rows, c.from, c.to, true, store.profile());
        EXPECT_EQ(order(rows), c.result) << c.from << "->" << c.to;
    }
}

TEST(ContextOrder, SavedOrderAppliesToTheRowsThereAndSkipsTheOthers) {
    MemoryProfile store;
    auto& section = store.sections[kOrderSection];
    // Entry n goes to row n. Index0 names a context that is not there and is skipped, so 21/20
    // keeps row 0; 20/2 then moves to row 1 and 21/63 stands at row 2, hidden.
    section = {{"NumofContext", "3"}, {"Index0", "20,5,1"}, {"Index1", "20,2,2"}, {"Index2", "21,63,0"}};
    std::vector<TraceContext> rows = fiveRows();
    LoadContextOrder(rows, store.profile());
    EXPECT_EQ(order(rows), "21/20:1 20/2:2 21/63:0 20/0:1 22/0:1");

    ToggleContextVisible(rows, 1, store.profile());
    EXPECT_EQ(rows[1].visible, 1u);
    // The toggle saves all five rows, not just the three the section listed before.
    EXPECT_EQ(store.sections[kOrderSection]["NumofContext"], "5");
    EXPECT_EQ(store.sections[kOrderSection]["Index2"], "21,63,0");

    rows[1].visible = 2;
    ContextAnalysis analysis;
    analysis.contexts() = rows;
    InitContextOrder(analysis, store.profile());
    // The reset brings back the order of fiveRows and shows the hidden 21/63 again, but leaves a
    // visible value of 2 as it is.
    EXPECT_EQ(order(analysis.contexts()), "21/20:1 21/63:1 20/0:1 20/2:2 22/0:1");
    EXPECT_EQ(store.sections.count(kOrderSection), 0u);
}

TEST(ContextOrder, AHugeCountReadsNoFurtherThanTheEntriesThere) {
    MemoryProfile store;
    // Only Index0 exists, so loading has to stop at the missing entries instead of trusting the
    // count.
    store.sections[kOrderSection] = {{"NumofContext", "2000000000"}, {"Index0", "22,0,0"}};
    std::vector<TraceContext> rows = fiveRows();
    LoadContextOrder(rows, store.profile());
    EXPECT_EQ(order(rows), "22/0:0 21/20:1 21/63:1 20/0:1 20/2:1");
    EXPECT_LT(store.reads, 20);
}

}  // namespace
}  // namespace qel::rtos
