// A window's command kept while a client's brief call holds the target, to
// be carried out later: in a window whose views take no command by its id
// (an add-in's), by the item it was given by, as long as the item and the
// window last; it is never carried out on another window, nor twice.
#include "host/frame/mainframe/kept_window_command.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Named, since the tests of this program are compiled as one unit.
namespace kept_window_command_test {

using qel::host::KeptWindowCommand;
using qel::host::test::QtWidgetTest;

constexpr std::uint32_t kCommand = 42001;

// An add-in's window: a tool bar whose button's action carries its command
// id, and no view that takes commands by id.
struct AddInWindow {
    std::unique_ptr<QMdiSubWindow> window = std::make_unique<QMdiSubWindow>();
    QToolBar* bar = new QToolBar(window.get());
    QAction* item = bar->addAction(QStringLiteral("Clear"));
    int given = 0;
    AddInWindow() {
        item->setData(kCommand);
        QObject::connect(item, &QAction::triggered, [this] { ++given; });
    }
    QToolButton& button() { return *qobject_cast<QToolButton*>(bar->widgetForAction(item)); }
};

class KeptWindowCommandTest : public QtWidgetTest {};

TEST_F(KeptWindowCommandTest, AWindowWithNoViewTakingCommandsHasItCarriedOutByItsItem) {
    AddInWindow addIn;
    const auto kept = KeptWindowCommand::of(addIn.button(), kCommand, addIn.item);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->runnable());
    EXPECT_EQ(addIn.given, 0);
    EXPECT_TRUE(kept->run());
    EXPECT_EQ(addIn.given, 1);
}

TEST_F(KeptWindowCommandTest, WhatHasGoneTakesTheCommandWithIt) {
    enum class Gone { Item, Window, ItemGreyed };
    for (const Gone gone : {Gone::Item, Gone::Window, Gone::ItemGreyed}) {
        AddInWindow addIn;
        const auto kept = KeptWindowCommand::of(addIn.button(), kCommand, addIn.item);
        ASSERT_TRUE(kept);
        int given = 0;
        if (gone == Gone::Item) delete addIn.item;
        else if (gone == Gone::ItemGreyed) addIn.item->setEnabled(false);
        else QObject::connect(addIn.item, &QAction::triggered, [&given] { ++given; }), addIn.window.reset();
        if (gone != Gone::ItemGreyed) EXPECT_FALSE(kept->runnable()) << int(gone);
        EXPECT_FALSE(kept->run()) << int(gone);
        EXPECT_EQ(addIn.given + given, 0) << int(gone);
    }
}

}  // namespace kept_window_command_test
