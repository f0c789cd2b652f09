// A command greyed only while work holds the target, given by the person
// as the window system hands it over: a click on its tool bar button (let
// go over it, slid off, let go after the work gave it back), a click on its
// menu item and the item's key; and a command greyed with no work holding
// the target, or a button of a window disabled as a whole, which stay
// silent. A window's own command given while work holds the target: carried
// out when drawn usable, answered when the work kept it from the target or
// greyed it.
#include "host/frame/mainframe/greyed_by_work.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/window/target_turn.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Named, since the tests of this program are compiled as one unit.
namespace greyed_by_work_test {


using qel::host::GreyedByWork;
using qel::host::test::QtWidgetTest;

constexpr std::uint32_t kStep = 41204;
constexpr std::uint32_t kStepOption = 41205;

enum class Hand {
    ClickButton,
    ClickDisabledWindow,
    SlideOffButton,
    GivenBackBeforeRelease,
    ClickItem,
    ItemKey,
    SharedKey,
};

struct Gesture {
    const char* name;
    Hand hand;
    // Step usable at the pass before the work: greyed by the work alone.
    bool usableAtRest;
    std::vector<std::uint32_t> given;
};

const Gesture kGestures[] = {
    {"a click on the button", Hand::ClickButton, true, {kStep}},
    {"a click on the button greyed at rest too", Hand::ClickButton, false, {}},
    {"a click on the button of a window disabled as a whole", Hand::ClickDisabledWindow, true, {}},
    {"a press slid off the button", Hand::SlideOffButton, true, {}},
    {"a release after the work gave the button back", Hand::GivenBackBeforeRelease, true, {kStep}},
    {"a click on the menu item", Hand::ClickItem, true, {kStep}},
    {"the menu item's key", Hand::ItemKey, true, {kStep}},
    {"the menu item's key greyed at rest too", Hand::ItemKey, false, {}},
    {"a key two items share", Hand::SharedKey, true, {}},
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }

// A case's name as the test runner takes it: letters and digits alone.
std::string caseName(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

class GreyedByWorkTest : public QtWidgetTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(GreyedByWorkTest, GivesTheCommandOnlyWhenWorkAloneGreyedIt) {
    const Gesture& gesture = GetParam();
    QToolBar bar;
    QAction step(QStringLiteral("&Step"));
    QAction option(gesture.hand == Hand::SharedKey ? QStringLiteral("&Step Option...")
                                                   : QStringLiteral("Step &Option..."));
    bar.addAction(&step);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&step));
    ASSERT_NE(button, nullptr);
    // What the frame hears: an action triggered, or the command given here.
    std::vector<std::uint32_t> given;
    QObject::connect(&step, &QAction::triggered, [&] { given.push_back(kStep); });
    QObject::connect(&option, &QAction::triggered, [&] { given.push_back(kStepOption); });
    GreyedByWork greyed(
        [&](const QAction& action) -> std::optional<std::uint32_t> {
            if (&action == &step) return kStep;
            if (&action == &option) return kStepOption;
            return std::nullopt;
        },
        [&](std::uint32_t id) { given.push_back(id); }, [] {});
    // The pass with no work holding the target, then the work's own.
    greyed.note(kStep, gesture.usableAtRest, false);
    greyed.note(kStepOption, true, false);
    step.setEnabled(false);
    option.setEnabled(false);
    greyed.note(kStep, false, true);
    greyed.note(kStepOption, false, true);

    QWindow* window = bar.windowHandle();
    const QPoint onButton = button->mapTo(&bar, button->rect().center());
    QMenu menu;
    menu.addAction(&step);
    menu.addAction(&option);
    switch (gesture.hand) {
        case Hand::ClickButton: QTest::mouseClick(window, Qt::LeftButton, {}, onButton); break;
        case Hand::ClickDisabledWindow:
            bar.setEnabled(false);
            QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
            break;
        case Hand::SlideOffButton: {
            const QPoint off = onButton + QPoint(button->width() + 40, 0);
            QTest::mousePress(window, Qt::LeftButton, {}, onButton);
            QTest::mouseMove(window, off);
            QTest::mouseRelease(window, Qt::LeftButton, {}, off);
            break;
        }
        case Hand::GivenBackBeforeRelease:
            QTest::mousePress(window, Qt::LeftButton, {}, onButton);
            step.setEnabled(true);
            QTest::mouseRelease(window, Qt::LeftButton, {}, onButton);
            break;
        case Hand::ClickItem:
        case Hand::ItemKey:
        case Hand::SharedKey: {
            menu.popup(bar.mapToGlobal(QPoint(0, bar.height())));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            if (gesture.hand == Hand::ClickItem) {
                QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, menu.actionGeometry(&step).center());
            } else {
                QTest::keyClick(menu.windowHandle(), Qt::Key_S);
            }
            // Chosen, the item closes the menu as an enabled one does.
            EXPECT_EQ(menu.isVisible(), gesture.given.empty()) << gesture.name;
            menu.close();
            break;
        }
    }
    EXPECT_EQ(given, gesture.given) << gesture.name;
}

INSTANTIATE_TEST_SUITE_P(Gestures, GreyedByWorkTest, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<Gesture>& info) { return caseName(info.param.name); });

enum class WindowHand { ClickButton, ClickItem, ItemEnter };

struct WindowGiven {
    const char* name;
    WindowHand hand;
    std::uint32_t id;
    bool workHolds;
    bool usableAtRest;
    bool drawnUsable;
    // The command's handler wants the target and is kept from it.
    bool keptFromTarget;
    int carriedOut;
    int answered;
};

constexpr std::uint32_t kRefresh = 33021;

const WindowGiven kWindowGiven[] = {
    {"a usable button under work", WindowHand::ClickButton, kRefresh, true, true, true, false, 1, 0},
    {"a usable button kept from the target", WindowHand::ClickButton, kRefresh, true, true, true, true, 1, 1},
    {"a button greyed by the work", WindowHand::ClickButton, kRefresh, true, true, false, false, 0, 1},
    {"a button greyed at rest too", WindowHand::ClickButton, kRefresh, true, false, false, false, 0, 0},
    {"the bar's look under work", WindowHand::ClickButton, CVqbCoreWnd::kCmdToolBarFlat, true, true, true, true, 1,
     0},
    {"a usable button with no work", WindowHand::ClickButton, kRefresh, false, true, true, true, 1, 0},
    {"a usable item kept from the target", WindowHand::ClickItem, kRefresh, true, true, true, true, 1, 1},
    {"an item greyed by the work", WindowHand::ClickItem, kRefresh, true, true, false, false, 0, 1},
    {"Enter on a usable item kept from the target", WindowHand::ItemEnter, kRefresh, true, true, true, true, 1, 1},
};

void PrintTo(const WindowGiven& given, std::ostream* out) { *out << given.name; }

class WindowCommandTest : public QtWidgetTest, public ::testing::WithParamInterface<WindowGiven> {};

TEST_P(WindowCommandTest, ActsOrSaysWhyUnderWork) {
    const WindowGiven& row = GetParam();
    QObject owner;
    qel::host::CommandsFollowWork follow(&owner, [] {}, [] {});
    int carriedOut = 0;
    int answered = 0;
    GreyedByWork greyed([](const QAction&) -> std::optional<std::uint32_t> { return std::nullopt; },
                        [](std::uint32_t) {}, [&] { ++answered; });
    QToolBar bar;
    QAction command(QStringLiteral("&Refresh"));
    command.setData(row.id);
    QObject::connect(&command, &QAction::triggered, [&] {
        ++carriedOut;
        if (row.keptFromTarget) qel::win::noteKeptFromTarget();
    });
    command.setEnabled(row.usableAtRest);
    bar.addAction(&command);
    QMenu menu;
    menu.addAction(&command);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    std::optional<qel::win::TargetTurn> work;
    if (row.workHolds) {
        work.emplace();
        ASSERT_TRUE(qel::host::CommandsFollowWork::workHolds());
    }
    command.setEnabled(row.drawnUsable);
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&command));
    ASSERT_NE(button, nullptr);
    switch (row.hand) {
        case WindowHand::ClickButton:
            QTest::mouseClick(bar.windowHandle(), Qt::LeftButton, {}, button->mapTo(&bar, button->rect().center()));
            break;
        case WindowHand::ClickItem:
        case WindowHand::ItemEnter:
            menu.popup(bar.mapToGlobal(QPoint(0, bar.height())));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
            if (row.hand == WindowHand::ClickItem) {
                QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, menu.actionGeometry(&command).center());
            } else {
                menu.setActiveAction(&command);
                QTest::keyClick(menu.windowHandle(), Qt::Key_Return);
            }
            EXPECT_EQ(menu.isVisible(), carriedOut + answered == 0) << "the menu after the item was chosen";
            menu.close();
            break;
    }
    EXPECT_EQ(carriedOut, row.carriedOut) << "times the command was carried out";
    EXPECT_EQ(answered, row.answered) << "times the running-target answer was given";
}

INSTANTIATE_TEST_SUITE_P(Given, WindowCommandTest, ::testing::ValuesIn(kWindowGiven),
                         [](const ::testing::TestParamInfo<WindowGiven>& info) { return caseName(info.param.name); });

}  // namespace greyed_by_work_test
