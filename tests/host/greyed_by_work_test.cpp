// A command greyed only while work holds the target, given by the person
// as the window system hands it over: a click on its tool bar button (let
// go over it, slid off, let go after the work gave it back), a click on its
// menu item and the item's key; and a command greyed with no work holding
// the target, or a button of a window disabled as a whole, which stay
// silent.
#include "host/frame/mainframe/greyed_by_work.h"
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
        [&](std::uint32_t id) { given.push_back(id); });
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
                         [](const ::testing::TestParamInfo<Gesture>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace greyed_by_work_test
