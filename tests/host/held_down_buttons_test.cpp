// A tool bar button the person holds down while its command is greyed: it
// stays usable under the pointer; let go over it, its command runs once and
// it is greyed after; slid off and let go, nothing runs and it is greyed; a
// button nobody holds is greyed at once.
#include "host/frame/mainframe/held_down_buttons.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cctype>
#include <ostream>
#include <string>

namespace {

using qel::host::HeldDownButtons;
using qel::host::test::QtWidgetTest;

enum class Hand { Away, LetGoOver, SlidOff };

struct Gesture {
    const char* name;
    Hand hand;
    bool usableWhileHeld;
    int runs;
};

constexpr Gesture kGestures[] = {
    {"nobody holds it", Hand::Away, false, 0},
    {"let go over it", Hand::LetGoOver, true, 1},
    {"slid off and let go", Hand::SlidOff, true, 0},
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }

class HeldDownButtonsTest : public QtWidgetTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(HeldDownButtonsTest, GreyedOnlyOnceLetGo) {
    const Gesture& gesture = GetParam();
    QToolBar bar;
    QAction action(QStringLiteral("Step"));
    bar.addAction(&action);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&action));
    ASSERT_NE(button, nullptr);
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&runs] { ++runs; });
    // The commands' states as the work under way wants them: greyed.
    HeldDownButtons* held = nullptr;
    HeldDownButtons buttons([&] { held->setEnabled(action, false); });
    held = &buttons;

    if (gesture.hand != Hand::Away) QTest::mousePress(button, Qt::LeftButton);
    buttons.setEnabled(action, false);
    EXPECT_EQ(button->isEnabled(), gesture.usableWhileHeld) << "Step usable while held, " << gesture.name;
    switch (gesture.hand) {
        case Hand::Away: break;
        case Hand::LetGoOver: QTest::mouseRelease(button, Qt::LeftButton); break;
        case Hand::SlidOff: {
            const QPoint off(button->width() + 40, button->height() / 2);
            QTest::mouseMove(button, off);
            QTest::mouseRelease(button, Qt::LeftButton, {}, off);
            break;
        }
    }
    EXPECT_EQ(runs, gesture.runs) << "Step's runs, " << gesture.name;
    EXPECT_FALSE(button->isEnabled()) << "Step usable once let go, " << gesture.name;
    // Usable again as soon as it is asked for.
    buttons.setEnabled(action, true);
    EXPECT_TRUE(button->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Gestures, HeldDownButtonsTest, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<Gesture>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
