// The C watch family's rows over a gcc-built program loaded into the core:
// adding, expanding into elements, pointees, members and base classes,
// sorting, finding, dragging, deleting and assigning.
#include "cwatch_fixture.h"

#include "tests/core/expr/compiled_program_fixture.h"
#include "tests/core/expr/gdb_print_fixture.h"
#include "tests/host/program_fixture.h"

#include "core/api/cexp.h"
#include "core/api/err.h"
#include "host/datawin/cwatch/cwatch_settings.h"
#include "host/srcwin/source_view_tools.h"

#include <gmock/gmock.h>

#include <fstream>
#include <memory>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace cwatch_cmd = cwatch_command;

// Runs the watch rows over a live target. List content goes straight to model(), while commands,
// keys, selection and drags go through a window that open() returns. Both work on the same lists,
// so a test may add through the model and check what the window did, or the other way round. The
// class itself adds a second program to the fixture, for the tests that need two scopes with
// different types.
class CwatchModelTest : public CwatchTest {
protected:
    // Two units, each with a typedef the other lacks, built and downloaded.
    void loadTwoUnits() {
        // A failed ASSERT returns from this helper alone, not from the test that called it, so
        // both callers check HasFatalFailure() before they go on.
        ASSERT_TRUE(connect({}));
        const std::string elf = buildProgram(folder_.path(),
                                             {{"gauge.c", "typedef unsigned short u16;\n"
                                                          "u16 counter = 513;\n"
                                                          "int gauge(void) { return counter; }\n"},
                                              {"radio.c", "typedef struct channel { short x, y, z; } channel_t;\n"
                                                          "channel_t channels[2] = {{1, 2, 3}, {4, 5, 6}};\n"
                                                          "int radio(void) { return channels[0].x; }\n"}});
        ASSERT_FALSE(elf.empty()) << "gcc -m32 could not build the two units";
        ASSERT_TRUE(downloadProgram(elf));
    }
};

// AddItem() on the C watch evaluates at once and answers whether a row was made. The loop runs the
// texts against one growing list, so the check after it also shows that a refused text left no row
// behind.
TEST_P(CwatchModelTest, AddingAWatchRefusesAssignmentsComparisonsAndTextsThatDoNotParse) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    struct Case {
        const char* text;
        bool added;
    };
    const Case cases[] = {
        {"x", true},
        {"a==b", false},
        {"x=1", false},
        {"", false},
        {"x +", false},
        // Not in scope where the target stands: kept with its last texts.
        {"total", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        // Cleared for each text, since the 6402 of an earlier refusal would otherwise satisfy the
        // check for a later one that set no error.
        ERR_SetErrID(0);
        EXPECT_EQ(model().AddItem(row.text, kCwatchWatch), row.added);
        if (!row.added) {
            EXPECT_EQ(ERR_GetErrID(), 6402u);
        }
    }
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x", "total"));
    // The reference points into the row list, so it is read before anything more is added to that
    // list. The AddItem() further down goes to another kind, which has a list of its own.
    const CwatchItem& x = model().list(kCwatchWatch).items[0];
    EXPECT_EQ(x.label, "(signed int) x = ");
    EXPECT_EQ(x.value, "7");
    EXPECT_TRUE(x.settable);
    // With true as the second argument the type in front is left out: "(signed int) x = " becomes
    // "x = ". The stored label keeps the type.
    EXPECT_EQ(CwatchModel::displayedLabel(x, true), "x = ");
    // The other kinds add without evaluating: the row is made when shown.
    EXPECT_TRUE(model().AddItem("x", kCwatchGlobal));
    // An empty label right after the add shows that nothing has been evaluated yet.
    EXPECT_EQ(model().list(kCwatchGlobal).items[0].label, "");
}

// Two units, each with a typedef the other lacks: a watch added after the
// PC moved is read with the new unit's types, also when no row was there to
// be evaluated on the way.
TEST_P(CwatchModelTest, AWatchAddedAfterThePcMovedReadsTheTextInTheNewUnit) {
    // The first half reads in radio.c, the second in gauge.c, and either half uses a typedef that
    // only its own unit has. A scope left over from the other unit would make the cast fail to
    // parse.
    loadTwoUnits();
    if (HasFatalFailure()) return;
    auto& watch = open(kCwatchWatch);
    stopAtLine("radio.c", 3);
    // The update follows the stop while the list is still empty. No row is evaluated here, so the
    // AddItem() below has to find the new scope by itself.
    watch.OnUpdate(1002);
    ERR_SetErrID(0);
    ASSERT_TRUE(model().AddItem("((channel_t *)channels)->z", kCwatchWatch)) << ERR_GetErrID();
    // The array decays to a pointer to its first element {1, 2, 3}, whose z is 3.
    EXPECT_EQ(model().list(kCwatchWatch).items[0].value, "3");
    // No u16 in this unit: the cast is no expression here.
    EXPECT_FALSE(model().AddItem("(u16)counter", kCwatchWatch));
    // Emptying the list again repeats the condition for the second stop: with a row left, its
    // evaluation during the update could set the scope before the add does.
    model().RemoveItem(kCwatchWatch, 0);
    stopAtLine("gauge.c", 3);
    watch.OnUpdate(1002);
    ASSERT_TRUE(model().AddItem("(u16)counter", kCwatchWatch)) << ERR_GetErrID();
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("(u16)counter"));
    EXPECT_EQ(model().list(kCwatchWatch).items[0].value, "513");
}

// The Source window's tip for a selected text is read in the scope it is
// asked at: after a tip in the other unit, a cast to this unit's typedef.
TEST_P(CwatchModelTest, ASourceTipAfterThePcMovedReadsTheTextInTheNewUnit) {
    loadTwoUnits();
    if (HasFatalFailure()) return;
    // stopAtLine() returns the address it stopped at, and the tip is asked for with that address
    // as its scope.
    const std::uint32_t inRadio = stopAtLine("radio.c", 3);
    // channels[1] is {4, 5, 6}, so z is 6. The tip gives the value twice, in hexadecimal and then
    // in decimal within brackets, with a blank at both ends.
    EXPECT_EQ(srcwin::CWatchTipText(coreFunctions(), "channels[1].z", inRadio), " (signed short) channels[1].z = 0x6 (6) ");
    const std::uint32_t inGauge = stopAtLine("gauge.c", 3);
    // 513 is 2 * 256 + 1, hence 0x201. The error number is streamed because a failed cast would
    // leave its reason there.
    EXPECT_EQ(srcwin::CWatchTipText(coreFunctions(), "(u16)counter", inGauge), " (unsigned short) (u16)counter = 0x201 (513) ")
        << "error " << ERR_GetErrID();
}

// One expansion of one root: what the range prompt is to answer, which rows must appear below the
// root, and which questions must have been put.
struct Expansion {
    const char* root;
    // Queued for the range prompt in order. An empty optional is a cancelled prompt, while an
    // empty vector means that no question is expected.
    std::vector<std::optional<ArrayRange>> answers;
    std::vector<std::string> children;  // empty: no children, still collapsed
    // The prompt's log in the form "range first last". Comparing it whole catches a question too
    // many as well as a missing one.
    std::vector<std::string> asked;
};

// The rows share one list and one prompt, both reset at the head of the loop. The arrays of 99 and
// 100 elements stand on the two sides of the limit: the first is listed whole without a question,
// the second asks for a range.
TEST_P(CwatchModelTest, ExpandingListsElementsPointeesAndMembers) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    // rows() puts two blanks in front of a text for each level below the root, so direct children
    // begin with two. The expression stored in the item has no such blanks.
    std::vector<std::string> all99;
    for (int i = 0; i < 99; ++i) all99.push_back("  (arr99)[" + std::to_string(i) + "]");
    const Expansion cases[] = {
        {"arr99", {}, all99, {}},
        {"arr100", {ArrayRange{5, 7}}, {"  (arr100)[5]", "  (arr100)[6]", "  (arr100)[7]"}, {"range 0 99"}},
        // Compared unsigned: a negative end is the last element.
        {"arr100", {ArrayRange{97, 0xFFFFFFFFu}}, {"  (arr100)[97]", "  (arr100)[98]", "  (arr100)[99]"},
         {"range 0 99"}},
        {"arr100", {std::nullopt}, {}, {"range 0 99"}},
        {"ip", {}, {"  *ip"}, {}},
        // The anonymous union's members stand in its place.
        {"s", {}, {"  (s).a", "  (s).i", "  (s).bytes", "  (s).in", "  (s).p"}, {}},
        {"fl", {}, {"  (fl).n", "  (fl).tail"}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.root);
        // Without clearing the list the new root would not be row 0, which is the row the checks
        // and Expand() below address.
        model().ClearList(kCwatchWatch);
        prompts_.asked.clear();
        for (const auto& answer : row.answers) prompts_.ranges.push_back(answer);
        ASSERT_TRUE(model().AddItem(row.root, kCwatchWatch));
        // The root has to be collapsed to be expandable at all. The streamed fields show how the
        // type was understood when it comes out as a leaf instead.
        ASSERT_EQ(model().list(kCwatchWatch).items[0].expandState, CwatchExpand::Collapsed)
            << model().list(kCwatchWatch).items[0].answerKind << " " << model().list(kCwatchWatch).items[0].lastIndex
            << " " << model().list(kCwatchWatch).items[0].label << model().list(kCwatchWatch).items[0].value;
        // The model asks for a range through this callback, which passes the question on to the
        // scripted prompt. Tests whose expansions need no range hand over an empty function
        // instead.
        model().Expand(kCwatchWatch, 0, [this](const std::string& m, const std::string& s, const std::string& e) {
            return prompts_.arrayRange(m, s, e);
        });
        // The root stays in the list as row 0, and its children follow it directly.
        std::vector<std::string> expected{row.root};
        expected.insert(expected.end(), row.children.begin(), row.children.end());
        EXPECT_THAT(rows(kCwatchWatch), ElementsAreArray(expected));
        // A cancelled range leaves the root collapsed, so that it can be expanded again later.
        EXPECT_EQ(model().list(kCwatchWatch).items[0].expandState,
                  row.children.empty() ? CwatchExpand::Collapsed : CwatchExpand::Expanded);
        EXPECT_THAT(prompts_.asked, ElementsAreArray(row.asked));
    }
    // An array without an element count has none to list.
    EXPECT_EQ(model().list(kCwatchWatch).items[2].expression, "(fl).tail");
    // The last case leaves its rows in the list: fl is row 0, n row 1 and tail row 2. Moving
    // another case to the end of the table would break these checks.
    EXPECT_EQ(model().list(kCwatchWatch).items[2].expandState, CwatchExpand::Leaf);
    // Collapsing takes the child rows out of the list rather than hiding them, and the root can be
    // expanded again.
    model().Collapse(kCwatchWatch, 0);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("fl"));
    EXPECT_EQ(model().list(kCwatchWatch).items[0].expandState, CwatchExpand::Collapsed);
}

// The expected values come from gdb reading the same ELF file, not from constants, so the
// formatting of the values is compared as well.
TEST_P(CwatchModelTest, MemberValuesAreWhatGdbPrints) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    ASSERT_TRUE(model().AddItem("s", kCwatchWatch));
    // The empty function serves as the range callback because a structure's members are listed
    // without a question.
    model().Expand(kCwatchWatch, 0, {});
    // find() gives the row's index in the current list, and a negative number when there is no
    // such row.
    const int in = find(kCwatchWatch, "(s).in");
    ASSERT_GE(in, 0);
    model().Expand(kCwatchWatch, in, {});
    // The two lists are matched by position: entry i of one names the same object as entry i of
    // the other. The model brackets the parent at each level, so s.in.s becomes ((s).in).s.
    const std::vector<std::string> gdbNames{"s.a", "s.i", "s.in.s"};
    const std::vector<std::string> ours{"(s).a", "(s).i", "((s).in).s"};
    const auto printed = qel::test::gdbPrinted(folder_.path() / "prog.elf", gdbNames, "");
    // A missing first answer is taken to mean that gdb could not be run, and ends the test before
    // any value is compared.
    if (!printed[0]) FAIL() << "gdb is not usable here";
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(ours[i]);
        // Looked up anew for each name, because expanding a row shifts the indexes of those below
        // it.
        const int row = find(kCwatchWatch, ours[i]);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model().list(kCwatchWatch).items[std::size_t(row)].value, *printed[i]);
    }
}

// Uses the C++ program instead of the usual C one, which is why the test connects and downloads by
// itself.
TEST_P(CwatchModelTest, AStructureWithABaseClassListsTheBaseThenTheMembers) {
    ASSERT_TRUE(connect({}));
    const auto program = qel::test::classesProgram();
    if (!program) FAIL() << "g++ -m32 is not usable here";
    ASSERT_TRUE(downloadProgram(program->string()));
    ASSERT_TRUE(model().AddItem("gdv", kCwatchWatch));
    model().Expand(kCwatchWatch, 0, {});
    // The base row's expression ends in "::", so that a member name can be appended to it
    // directly, as in (gdv).Base::base_value. Its label is the bare class name.
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("gdv", "  (gdv).Base::", "  (gdv).own"));
    // The reference is used up before the next Expand(), which inserts rows into the same list.
    const CwatchItem& base = model().list(kCwatchWatch).items[1];
    EXPECT_TRUE(base.baseClass);
    EXPECT_EQ(base.label, "Base");
    EXPECT_EQ(base.expandState, CwatchExpand::Collapsed);
    // The base's member goes in directly below the base row, at index 2, and moves own from index
    // 2 to 3. The values below are read at these new places.
    model().Expand(kCwatchWatch, 1, {});
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("gdv", "  (gdv).Base::", "    (gdv).Base::base_value", "  (gdv).own"));
    EXPECT_EQ(model().list(kCwatchWatch).items[2].value, "21");
    EXPECT_EQ(model().list(kCwatchWatch).items[3].value, "42");
}

// "A" and "a" are equal once case is folded, so a sort that treats equal keys as one would lose a
// row. Both stay, in the order in which they were added.
TEST_P(CwatchModelTest, SortOrdersTheRootsCaseFoldedWithoutLosingAny) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& view = open(kCwatchWatch);
    for (const char* text : {"s", "b", "A", "a"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    // A root with children is in the list when the sort starts. The sort leaves none of them: s
    // ends up as a single collapsed row.
    model().Expand(kCwatchWatch, 0, {});
    ASSERT_TRUE(view.run(cwatch_cmd::kSort));
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("A", "a", "b", "s"));
    EXPECT_EQ(model().list(kCwatchWatch).items[3].expandState, CwatchExpand::Collapsed);
}

// A window opened again is made before the one it replaces is deleted; the
// old one's end must leave the new one's rows, which it goes on reading.
TEST_P(CwatchModelTest, AWindowThatGoesLeavesTheRowsOfTheOneThatReplacedIt) {
    // The order of the two windows matters here: both exist over one list while it is filled, and
    // only then does the older one go. Run for two kinds, since each has a list and an open bit of
    // its own.
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    for (const int kind : {kCwatchWatch, kCwatchGlobal}) {
        auto old = std::make_unique<CwatchViewModel>(model(), kind, prompts_);
        CwatchViewModel replacing(model(), kind, prompts_);
        for (const char* text : {"s", "b"}) ASSERT_TRUE(model().AddItem(text, kind));
        old.reset();
        EXPECT_THAT(rows(kind), ElementsAre("s", "b")) << kind;
        // openMask holds one bit per kind, at position kind. The bit must stay set because a
        // window of that kind is still there.
        EXPECT_NE(model().openMask & (1u << kind), 0u) << kind;
        replacing.OnSize(10, 10, 40, true);
        model().ClearList(kind);
    }
}

// Rows by index: x 0, b 1, A 2, a 3, ip 4, arr99 5. The searches build on one another, as each
// starts from the selection and scroll position that the last one left.
TEST_P(CwatchModelTest, FindStartsAtTheTopRowAndDoesNotWrap) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& view = open(kCwatchWatch, 3);
    for (const char* text : {"x", "b", "A", "a", "ip", "arr99"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    // With the second argument false, "a" is found in "A" at row 2. The next call sets it and
    // lands on the lower case "a" at row 3.
    view.findNext("a", false, false, true);
    EXPECT_EQ(model().list(kCwatchWatch).selectedIndex(), 2);
    view.findNext("a", true, false, true);
    EXPECT_EQ(model().list(kCwatchWatch).selectedIndex(), 3);
    // Below the window: it scrolls so that the row shows.
    view.findNext("a?r*", false, true, true);
    EXPECT_EQ(model().list(kCwatchWatch).selectedIndex(), 5);
    // Together the two bounds say that row 5 lies between the top row and the last visible one,
    // without fixing where in the window it comes to stand.
    EXPECT_LE(model().list(kCwatchWatch).topIndex, 5);
    EXPECT_GT(model().list(kCwatchWatch).topIndex + view.visibleLines(), 5);
    refusals_.clear();
    // x is row 0, above where this search starts, so it is refused with 402 and the searched text
    // as detail. The selection stays on row 5.
    view.findNext("x", false, false, true);
    expectRefusal("current 402");
    EXPECT_STREQ(ERR_GetErrstr(0), "x");
    EXPECT_EQ(model().list(kCwatchWatch).selectedIndex(), 5);
}

// The drags run in sequence on one list, so row numbers in later steps depend on earlier drops. A
// drag is startDrag(), the drop, then finishDrag() with whether the row was moved.
TEST_P(CwatchModelTest, DropsCopyChildrenMoveRootsAndOtherKindsTakeOnlyTheirOwn) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    for (const char* text : {"s", "x", "b"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    // s gets five children, so the rows are s 0, its children 1 to 5, x 6 and b 7. Row 6 is
    // therefore the first root after the expanded structure.
    model().Expand(kCwatchWatch, 0, {});
    // A child onto the C watch: a new root row, the child stays.
    ASSERT_EQ(watch.startDrag(1), std::optional<std::string>("(s).a"));
    EXPECT_EQ(watch.dropEffect(true, true, 6), CwatchDropEffect::Copy);
    EXPECT_EQ(watch.dropEffect(true, true, 2), CwatchDropEffect::None);  // onto a child row
    ASSERT_TRUE(watch.drop("(s).a", true, false, 6));
    watch.finishDrag(false);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("s", "  (s).a", "  (s).i", "  (s).bytes", "  (s).in", "  (s).p",
                                                "(s).a", "x", "b"));
    // The copy went in front of x at row 6 and is selected there.
    EXPECT_EQ(model().list(kCwatchWatch).selectedIndex(), 6);
    // A root row moves in front of the row it is dropped on.
    model().Collapse(kCwatchWatch, 0);
    // After the collapse the rows are s, (s).a, x, b, which makes b row 3.
    ASSERT_EQ(watch.startDrag(3), std::optional<std::string>("b"));
    EXPECT_EQ(watch.dropEffect(true, true, 0), CwatchDropEffect::Move);
    ASSERT_TRUE(watch.drop("b", true, false, 0));
    // The drop has already put the row in its new place. Ending the drag as a move must not take b
    // out again, which the single b in the list below shows.
    watch.finishDrag(true);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("b", "s", "(s).a", "x"));
    // From elsewhere: the C watch takes it, Shift as a pointer.
    EXPECT_EQ(watch.dropEffect(true, false, 0), CwatchDropEffect::Copy);
    // Row 99 lies past the end, and the new row is appended. The third argument asks for the
    // pointee, so ip becomes *(ip).
    ASSERT_TRUE(watch.drop("ip", false, true, 99));
    EXPECT_EQ(rows(kCwatchWatch).back(), "*(ip)");

    auto& global = open(kCwatchGlobal);
    // Row 2 is used as a drop target below, so the list needs more than a row or two.
    ASSERT_GT(model().list(kCwatchGlobal).count(), 3);
    // The second argument tells whether the drag began in this same window. The global list
    // refuses texts from elsewhere, but lets its own rows be moved.
    EXPECT_EQ(global.dropEffect(true, false, 0), CwatchDropEffect::None);
    EXPECT_FALSE(global.drop("x", false, false, 0));
    ASSERT_TRUE(global.startDrag(0));
    EXPECT_EQ(global.dropEffect(true, true, 2), CwatchDropEffect::Move);
    global.finishDrag(false);
}

// The command's enabled state and the Delete key are checked side by side, because the key reaches
// the window without going through the command.
TEST_P(CwatchModelTest, DeleteRemovesOnlyRootRowsOfTheCwatch) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    for (const char* text : {"s", "x"}) ASSERT_TRUE(model().AddItem(text, kCwatchWatch));
    model().Expand(kCwatchWatch, 0, {});
    watch.press(1);
    EXPECT_FALSE(watch.enabled(cwatch_cmd::kDel));
    watch.key(CwatchViewModel::Key::Delete);
    // s, its five children and x make 7, so the key changed nothing on a child row.
    EXPECT_EQ(model().list(kCwatchWatch).count(), 7);
    watch.press(0);
    EXPECT_TRUE(watch.enabled(cwatch_cmd::kDel));
    // Deleting the root takes its five children with it and leaves no row selected.
    watch.key(CwatchViewModel::Key::Delete);
    EXPECT_THAT(rows(kCwatchWatch), ElementsAre("x"));
    EXPECT_FALSE(watch.hasSelection());

    auto& global = open(kCwatchGlobal);
    const int count = model().list(kCwatchGlobal).count();
    global.press(0);
    EXPECT_FALSE(global.enabled(cwatch_cmd::kDel));
    // The global list is not the user's to edit: the key has no effect even on a selected root.
    global.key(CwatchViewModel::Key::Delete);
    EXPECT_EQ(model().list(kCwatchGlobal).count(), count);
}

TEST_P(CwatchModelTest, ExpressionsOf256CharactersAreRefusedWith1801) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    // One character plus 127 times "+0" is 1 + 254 = 255, the longest text still accepted.
    std::string longest = "x";
    while (longest.size() < 255) longest += "+0";
    ASSERT_EQ(longest.size(), 255u);
    struct Case {
        std::string text;
        std::uint32_t command;
        const char* refusal;
    };
    // The extra blank brings the text to 256 characters. It adds nothing to the expression but
    // counts towards the length all the same.
    const Case cases[] = {
        {longest, cwatch_cmd::kAdd, ""},
        {longest + " ", cwatch_cmd::kAdd, "error 1801"},
        {longest + " ", cwatch_cmd::kAddPointer, "error 1801"},
        {"a==b", cwatch_cmd::kAdd, "current 6402"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.size());
        refusals_.clear();
        const int before = model().list(kCwatchWatch).count();
        // The window's command takes its text from a prompt, so the answer has to be queued before
        // the command runs.
        prompts_.texts.push_back(row.text);
        ASSERT_TRUE(watch.run(row.command));
        expectRefusal(row.refusal);
        // An empty refusal text begins with the terminating zero, so *row.refusal is false and one
        // more row is expected.
        EXPECT_EQ(model().list(kCwatchWatch).count(), before + (*row.refusal ? 0 : 1));
    }
    refusals_.clear();
    // The entry used by other windows has the same limit and returns 0 when it adds nothing.
    EXPECT_EQ(model().AddCWatch(longest + " "), 0);
    expectRefusal("error 1801");
}

// Add Pointer, from the window's command and from another window, of what
// a "*" can follow adds the pointee's row; of anything else it says that
// the text is no pointer and adds nothing.
TEST_P(CwatchModelTest, AddPointerOfSomethingThatIsNoPointerSaysSoAndAddsNothing) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    struct Case {
        const char* text;
        const char* refusal;
        // Null and "" both mean that the value is not compared. The row's expression is still
        // checked.
        const char* value;  // the row's value when added
    };
    const Case cases[] = {
        {"ip", "", "7"},
        {"p", "", ""},
        {"arr99", "", "0"},
        {"&x", "", "7"},
        {"s.p", "", "7"},
        {"s", "error 6429: s is not a pointer.", nullptr},
        {"x", "error 6429: x is not a pointer.", nullptr},
        {"s.in", "error 6429: s.in is not a pointer.", nullptr},
        {"7", "error 6429: 7 is not a pointer.", nullptr},
        // Not in scope where the target stands: added, to be read where it is.
        {"total", "", nullptr},
    };
    // Both ways in run the same table. The list is emptied between them, so the second pass does
    // not build on the rows of the first.
    for (const bool fromAnotherWindow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (fromAnotherWindow ? " from another window" : " by Add Pointer"));
            refusals_.clear();
            const int before = model().list(kCwatchWatch).count();
            if (fromAnotherWindow) {
                EXPECT_EQ(model().AddCWatchPointer(c.text), *c.refusal ? 0 : 1);
            } else {
                prompts_.texts.push_back(c.text);
                ASSERT_TRUE(watch.run(cwatch_cmd::kAddPointer));
            }
            expectRefusal(c.refusal);
            // The exact wording is compared as well, since the message must name the text as the
            // user typed it, without the added star.
            if (refusals_.size() == 1) EXPECT_EQ(refusals_[0], c.refusal);
            ASSERT_EQ(model().list(kCwatchWatch).count(), before + (*c.refusal ? 0 : 1));
            if (*c.refusal) continue;
            const CwatchItem& row = model().list(kCwatchWatch).items.back();
            // The text is put in brackets behind the star, so that the star applies to all of it:
            // &x becomes *(&x) and s.p becomes *(s.p).
            EXPECT_EQ(row.expression, "*(" + std::string(c.text) + ")");
            if (c.value && *c.value) EXPECT_EQ(row.value, c.value);
        }
        model().ClearList(kCwatchWatch);
    }
}

// Set works on the selected row, so the command is disabled until a row is pressed.
TEST_P(CwatchModelTest, SetWritesTheTargetAndRaises1009) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    auto& watch = open(kCwatchWatch);
    ASSERT_TRUE(model().AddItem("x", kCwatchWatch));
    EXPECT_FALSE(watch.enabled(cwatch_cmd::kSet));
    watch.press(0);
    ASSERT_TRUE(watch.enabled(cwatch_cmd::kSet));
    // Taken before the write, so that a 1009 raised earlier by loading or opening does not count.
    const std::size_t events = eventCount();
    prompts_.texts.push_back("41");
    ASSERT_TRUE(watch.run(cwatch_cmd::kSet));
    expectRefusal("");
    std::uint32_t value = 0;
    // Read back through the core's evaluator and not from the row, which shows that the target
    // itself was changed.
    ASSERT_EQ(CEXP_Eval("x", &value), 1);
    EXPECT_EQ(value, 41u);
    EXPECT_TRUE(hasEvent(1009, events));
    // A value that does not evaluate leaves the evaluator's error.
    prompts_.texts.push_back("nosuch");
    // run() still answers true, because the command was handled. The failure shows as one refusal,
    // and x keeps its 41.
    ASSERT_TRUE(watch.run(cwatch_cmd::kSet));
    ASSERT_EQ(refusals_.size(), 1u);
    ASSERT_EQ(CEXP_Eval("x", &value), 1);
    EXPECT_EQ(value, 41u);
}

// Two limits are at work: arraySize decides whether an array asks for a range, and kMostArrayRows
// caps the rows one expansion makes. The first part varies the stored size over an array of 100,
// the second takes a range far beyond the cap.
TEST_P(CwatchModelTest, AStoredArraySizeAndAClaimedElementCountStayWithinTheRowsAnExpansionMakes) {
    // The pointer's target type claims half a billion elements.
    const char* program = R"(int (*huge)[0x1fffffff];
int arr100[100];
int main(void) { return huge != 0 && arr100[1]; }
)";
    if (!loadProgram(program)) FAIL() << "gcc -m32 is not usable here";
    struct Case {
        const char* stored;
        std::int32_t arraySize;
        bool arr100Asks;
    };
    // An array asks when it has more elements than the setting: 100 elements ask at 99 but not at
    // 100. A stored 0 is valid and makes arr100 ask. Values above 4096 and negative ones are
    // replaced by the default, not cut down to the nearest limit.
    const Case cases[] = {
        {"99", 99, true},
        {"100", 100, false},
        {"0", 0, true},
        {"4096", CwatchModel::kMostArrayRows, false},
        // Past the rows one expansion makes: the default.
        {"4097", CwatchModel::kDefaultArraySize, true},
        {"16777215", CwatchModel::kDefaultArraySize, true},
        {"2147483647", CwatchModel::kDefaultArraySize, true},
        {"-1", CwatchModel::kDefaultArraySize, true},
    };
    const auto answer = [this](const std::string& m, const std::string& s, const std::string& e) {
        return prompts_.arrayRange(m, s, e);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The stream is a temporary that closes at the end of this statement, so the settings are
        // complete on disk before LoadCwatchSettings() reads them.
        std::ofstream(profile_) << "[CWATCH]\nARRAY_SIZE=" << c.stored << "\n";
        CwatchModel& m = model();
        LoadCwatchSettings(m);
        EXPECT_EQ(m.arraySize, c.arraySize);
        m.ClearList(kCwatchWatch);
        prompts_.asked.clear();
        // A cancel is queued in case the array asks. Then only the root is there, 1 row, while
        // without a question all 100 elements follow it, 101 rows.
        prompts_.ranges.push_back(std::nullopt);
        ASSERT_TRUE(m.AddItem("arr100", kCwatchWatch));
        m.Expand(kCwatchWatch, 0, answer);
        EXPECT_EQ(m.list(kCwatchWatch).count(), c.arr100Asks ? 1 : 101);
        EXPECT_EQ(prompts_.asked.size(), c.arr100Asks ? 1u : 0u);
        // A case that does not ask leaves the cancel in the queue, where it would answer a later
        // question.
        prompts_.ranges.clear();
    }
    // The dialog offers every element; taken as offered, the rows stop at
    // the most one expansion makes.
    model().ClearList(kCwatchWatch);
    prompts_.asked.clear();
    // Both ends are included: 0x1fffffff elements have 0x1ffffffe, or 536870910, as their last
    // index.
    prompts_.ranges.push_back(ArrayRange{0, 0x1ffffffe});
    ASSERT_TRUE(model().AddItem("*huge", kCwatchWatch));
    ASSERT_EQ(model().list(kCwatchWatch).items[0].lastIndex, 0x1ffffffe);
    model().Expand(kCwatchWatch, 0, answer);
    EXPECT_THAT(prompts_.asked, ElementsAre("range 0 536870910"));
    const auto& items = model().list(kCwatchWatch).items;
    // The root and 4096 elements. Counting starts at 0, so the last one listed is 4095.
    ASSERT_EQ(items.size(), 1u + CwatchModel::kMostArrayRows);
    EXPECT_EQ(items[1].expression, "(*huge)[0]");
    EXPECT_EQ(items.back().expression, "(*huge)[4095]");
}

// The suite runs once per value listed here, at present over the shared memory link alone.
INSTANTIATE_TEST_SUITE_P(Links, CwatchModelTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
