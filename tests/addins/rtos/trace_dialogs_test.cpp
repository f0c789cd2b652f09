// The kernel trace's dialogs: their field checks and colour groups without
// windows, then the four dialogs offscreen, driven and photographed.
#include "addins/rtos/kntrace/trace_dialogs.h"
#include "rtos_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QPointer>

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

TEST(TraceValueFields, CountsAreReadWholeAndRatesMustBePositive) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> count;
    };
    // The prefix picks the base: 0x10 is 16 and 017 is octal 15, which is why 08 is rejected.
    // Spaces around a number are allowed, but trailing letters, a minus sign or a value too large
    // for 32 bits are not.
    for (const Case& c : {Case{"0x10", 16}, Case{"0", 0}, Case{"-1", std::nullopt}, Case{"017", 15},
                          Case{"08", std::nullopt}, Case{"12x", std::nullopt}, Case{" 7 ", 7}, Case{"", std::nullopt},
                          Case{"99999999999", std::nullopt}}) {
        EXPECT_EQ(parseCount(c.text), c.count) << c.text;
    }
    struct Rate {
        const char* text;
        std::optional<double> rate;
    };
    for (const Rate& r : {Rate{"0.5", 0.5}, Rate{"0", std::nullopt}, Rate{"-2", std::nullopt},
                          Rate{"1.5x", std::nullopt}, Rate{"2", 2.0}}) {
        EXPECT_EQ(parseRate(r.text), r.rate) << r.text;
    }
    TraceValues values;
    // The first rejected field stops the reading; those before it are kept.
    EXPECT_EQ(takeTraceValues({"1", "2", "08", "4", "5", "1.0", "1.0"}, values), std::optional<int>(2));
    // The answer 2 is the index of the field holding "08". Minutes were stored before it was met,
    // while seconds keep their initial 0.
    EXPECT_EQ(values.minutes, 2);
    EXPECT_EQ(values.seconds, 0);
    EXPECT_EQ(takeTraceValues({"1", "2", "3", "4", "5", "0.25", "0"}, values), std::optional<int>(6));
    EXPECT_EQ(values.expand, 0.25);
    EXPECT_EQ(takeTraceValues({"1", "2", "3", "4", "5", "0.25", "4"}, values), std::nullopt);
    EXPECT_EQ(traceValueTexts(values)[6], "4.000000");
}

TEST(TraceColours, EachResetButtonResetsItsGroup) {
    TraceColours colours{};
    // A value that none of the checked defaults share, so any entry that still holds it was left
    // alone by the reset.
    colours.fill(0x123456);
    resetColourGroup(colours, kOtherGroup);
    EXPECT_EQ(colours[25], 0x000000FFu);  // both markers pure red
    EXPECT_EQ(colours[26], 0x000000FFu);
    EXPECT_EQ(colours[27], 0x00FF0000u);  // the indicator pure blue
    EXPECT_EQ(colours[0], 0x123456u);
    EXPECT_EQ(colours[23], 0x123456u);
    resetColourGroup(colours, kSystemCallGroup);
    EXPECT_EQ(colours[23], 0x00C0C0C0u);
    EXPECT_EQ(colours[13], 0x123456u);
    // The red byte is the lowest, so this default is red EF, green B0, blue 70.
    EXPECT_EQ(defaultTraceColours()[12], 0x0070B0EFu);
    EXPECT_STREQ(traceColourTable()[17].label, "Semahores");
}

TEST(SystemCallConditionsData, FieldsAreEvaluatedInOrderUpToTheFirstFailure) {
    CriteriaInput input;
    input.nameFlag = 1;
    input.selectedNames = {"dly_tsk", "wai_sem"};
    input.flags[kFieldR1] = 1;
    input.texts[kFieldR1] = "5";
    input.flags[kFieldR2] = 1;
    input.texts[kFieldR2] = "bad";
    input.flags[kFieldRetR3] = 1;
    input.texts[kFieldRetR3] = "7";
    std::vector<std::string> asked;
    const auto evaluate = [&asked](const std::string& text) -> std::optional<std::uint32_t> {
        asked.push_back(text);
        if (text == "bad") return std::nullopt;
        return static_cast<std::uint32_t>(std::stoul(text));
    };
    const GatherResult failed = gatherCriteria(input, evaluate);
    EXPECT_FALSE(failed.criteria);
    EXPECT_EQ(failed.failed, kFieldR2);
    // R2 fails, so the text of RetR3 is never evaluated even though its flag is set. No criteria
    // come back, only the field to point the user to.
    EXPECT_EQ(asked, (std::vector<std::string>{"5", "bad"}));
    input.texts[kFieldR2] = "6";
    const GatherResult ok = gatherCriteria(input, evaluate);
    ASSERT_TRUE(ok.criteria);
    EXPECT_EQ(ok.criteria->names, input.selectedNames);
    // The flags keep the field order: R1 and R2 are the first two of the four inputs, and RetR3 is
    // the last of the three outputs. Fields without a flag stay 0.
    EXPECT_EQ(ok.criteria->inputFlags, (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(ok.criteria->inputValues[1], 6u);
    EXPECT_EQ(ok.criteria->outputFlags, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(ok.criteria->outputValues[2], 7u);
    // Nothing set: empty lists and all flags 0.
    const GatherResult empty = gatherCriteria(CriteriaInput{}, evaluate);
    ASSERT_TRUE(empty.criteria);
    EXPECT_TRUE(empty.criteria->names.empty());
    EXPECT_EQ(empty.criteria->nameFlag, 0);
    const auto names = sortedServiceCallNames();
    EXPECT_EQ(names.size(), 63u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(errorNamesInOrder().front(), "E_OK");
}

// The base fixture supplies the recorded refusals and the picture taking. This grab first lets the
// widget take its natural size, and calls the base by name because an unqualified call would
// recurse into itself.
class TraceDialogTest : public RtosTargetTest {
protected:
    void grab(QWidget* widget, const std::string& name) {
        widget->adjustSize();
        RtosTargetTest::grab(widget, name);
    }
};

// Plays the window that owns the search dialog: it records each direction and the last criteria,
// and returns the answer the test has set. An answer of 0 tells the dialog that nothing was found.
class SearchOwner final : public SystemCallSearchOwner {
public:
    int Search(int direction, const SystemCallCriteria& criteria) override {
        directions.push_back(direction);
        last = criteria;
        return answer;
    }
    void SearchDialogClosed() override { closed = true; }
    std::vector<int> directions;
    SystemCallCriteria last;
    int answer = 1;
    bool closed = false;
};

TEST_P(TraceDialogTest, TheFourDialogsCollectAndCheckTheirFields) {
    CTraceColorDlg colours;
    colours.m_Colors = defaultTraceColours();
    colours.m_Colors[0] = 0x0000FF00;
    colours.show();
    QApplication::processEvents();
    // The colour word 0x0000FF00 has only its middle byte set, so the sample shows pure green.
    EXPECT_EQ(colours.Sample(0)->palette().color(QPalette::Window), QColor(0, 255, 0));
    colours.OnReset(kTaskStatusGroup);
    EXPECT_EQ(colours.m_Colors[0], 0u);
    grab(&colours, "kn-trace-color-dialog.png");
    colours.close();

    CTraceValueDlg value;
    value.m_Values = {1, 2, 3, 4, 5, 2.0, 0.5};
    value.show();
    EXPECT_EQ(value.Field(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(value.Field(5)->text(), QStringLiteral("2.000000"));
    value.Field(0)->setText(QStringLiteral("0x10"));
    value.Field(1)->setText(QStringLiteral("-1"));
    // Field 1 is refused, so the dialog stays open with the bad text selected for retyping. Field
    // 0 was read before it, so hours is already 16.
    value.accept();
    EXPECT_TRUE(value.isVisible());
    EXPECT_EQ(value.m_Values.hours, 16);
    EXPECT_EQ(value.Field(1)->selectedText(), QStringLiteral("-1"));
    grab(&value, "kn-trace-value-dialog.png");
    value.Field(1)->setText(QStringLiteral("0"));
    value.accept();
    EXPECT_EQ(value.result(), QDialog::Accepted);

    CSysCallPickUpDlg pick;
    // Errors are recorded instead of shown, so a refused accept does not stop the test in a
    // message box.
    pick.Conditions().m_Errors = recordingErrors();
    pick.show();
    EXPECT_EQ(pick.Conditions().Names()->count(), 63);
    // A value can be typed only once its check box is set; box 2 belongs to R2, and box 4, used
    // further down, to A0. Box 0 switches on the name list.
    EXPECT_FALSE(pick.Conditions().Edit(kFieldR2)->isEnabled());
    pick.Conditions().Check(2)->setChecked(true);
    EXPECT_TRUE(pick.Conditions().Edit(kFieldR2)->isEnabled());
    pick.Conditions().Edit(kFieldR2)->setText(QStringLiteral("no_such_symbol"));
    pick.Conditions().Check(0)->setChecked(true);
    pick.Conditions().Names()->item(0)->setSelected(true);
    // The symbol cannot be evaluated, so accept reports it, selects the text and leaves the dialog
    // open.
    pick.accept();
    EXPECT_TRUE(pick.isVisible());
    expectRefusal("current");
    EXPECT_EQ(pick.Conditions().Edit(kFieldR2)->selectedText(), QStringLiteral("no_such_symbol"));
    // Forget this refusal, so the one expected from the search dialog is not confused with it.
    refusals_.clear();
    grab(&pick, "kn-trace-pickup-dialog.png");
    pick.Conditions().Edit(kFieldR2)->setText(QStringLiteral("0x22"));
    pick.accept();
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(pick.m_Criteria.inputValues[1], 0x22u);
    EXPECT_EQ(pick.m_Criteria.names, (std::vector<std::string>{"act_cyc"}));

    SearchOwner owner;
    // Allocated with new and never deleted here, because the dialog destroys itself after closing.
    // The QPointer turns null when that happens and so proves it.
    auto* search = new CSysCallSearchDlg;
    QPointer<CSysCallSearchDlg> alive(search);
    search->Conditions().m_Errors = recordingErrors();
    ASSERT_TRUE(search->Create(&owner));
    search->Conditions().Check(4)->setChecked(true);
    search->Conditions().Edit(kFieldA0)->setText(QStringLiteral("3"));
    search->OnFindNext();
    // Forward is direction 0 and backward is 1. A successful search raises no refusal, so only the
    // second search, answered with 0, reports an error, and the dialog stays open after it.
    EXPECT_EQ(owner.directions, std::vector<int>{0});
    EXPECT_EQ(owner.last.inputFlags[3], 1);
    EXPECT_EQ(owner.last.inputValues[3], 3u);
    owner.answer = 0;
    search->Backward()->setChecked(true);
    search->OnFindNext();
    EXPECT_EQ(owner.directions, (std::vector<int>{0, 1}));
    expectRefusal("error 20200");
    EXPECT_TRUE(search->isVisible());
    grab(search, "kn-trace-search-dialog.png");
    search->close();
    // Closing only posts the deletion, and processEvents does not carry out deferred deletes, so
    // they are sent explicitly before the pointer is checked. The owner is declared before the
    // dialog and still exists when it is told of the closing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.closed);
    EXPECT_TRUE(alive.isNull());
}

// The fixture takes the link as its parameter; the dialogs run once, over Tcp.
INSTANTIATE_TEST_SUITE_P(Links, TraceDialogTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
