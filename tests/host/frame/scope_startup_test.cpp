// Debug > Scope and Environment > Start Up over the real core: the objects
// of a gcc-built program of two files (one of them in a folder), the current
// one, choosing another, a refused choice; the start-up function through the
// initialisation file; both dialogs opened from their menus and driven.
#include "frame_target_fixture.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/menu_text_helpers.h"
#include "host/frame/rundialogs/object_scope.h"
#include "host/frame/rundialogs/scope_dlg.h"
#include "host/frame/rundialogs/startup_dlg.h"
#include "host/frame/rundialogs/startup_symbol.h"
#include "platform/settings/private_profile.h"

#include "core/api/env.h"
#include "core/api/load.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace qel::host::test {
namespace {

constexpr const char* kScopeMainFile = R"(int total;
int twice(int value);

int main(void) {
    total = twice(3);
    return 0;
}
)";

constexpr const char* kUtil = R"(int twice(int value) {
    return value * 2;
}
)";

// "Scope not found." from the symbol layer.
constexpr std::uint32_t kNoScope = 1560;

class ScopeStartupTest : public ProgramTargetTest {
protected:
    // Two objects, one of them in a folder.
    bool loadTheProgram() {
        std::filesystem::create_directories(folder_.path() / "lib");
        return loadBuiltProgram({{"main.c", kScopeMainFile}, {"lib/util.c", kUtil}});
    }
    ObjectScope scope() { return ObjectScope(coreFunctions(), recordingErrors()); }
    static std::string nowObject() {
        const char* now = LOAD_GetNowObj();
        return now ? now : "";
    }
    static QStringList texts(const QListWidget* list) {
        QStringList shown;
        for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
        return shown;
    }
    // As a person double-clicks: press, release, double click, release.
    static void doubleClick(QListWidget* list, int row) {
        QWidget* viewport = list->viewport();
        const QPointF at = list->visualItemRect(list->item(row)).center();
        const QPointF global = viewport->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    // Runs `drive` on the next modal dialog of the kind, once it is shown.
    template <typename Dialog>
    static void whenOpen(std::function<void(Dialog&)> drive) {
        QTimer::singleShot(0, [drive] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) drive(*dialog);
        });
    }
};

TEST_P(ScopeStartupTest, ObjectsAreTheProgramsFilesAndChoosingOneMakesItCurrent) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";
    const auto objects = scope().objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].shown, "main.c");
    // The symbol layer keeps the folder's separator in its stored form; the
    // person sees this system's.
    EXPECT_EQ(objects[1].shown, "lib/util.c");
    EXPECT_NE(objects[1].stored, objects[1].shown);

    for (std::size_t chosen : {1u, 0u}) {
        SCOPED_TRACE(objects[chosen].shown);
        EXPECT_TRUE(scope().choose(objects[chosen].stored));
        EXPECT_EQ(nowObject(), objects[chosen].stored);
        EXPECT_EQ(scope().current(objects), chosen);
    }
    EXPECT_TRUE(refusals_.empty());

    // A name the program has not: refused with the symbol layer's error, and
    // the current object stays.
    EXPECT_FALSE(scope().choose("lib/none.c"));
    EXPECT_EQ(refusals_, (std::vector<std::string>{"current " + std::to_string(kNoScope)}));
    EXPECT_EQ(nowObject(), objects[0].stored);

    // Without a program there is nothing to choose from and nothing current.
    forgetProgram();
    EXPECT_TRUE(scope().objects().empty());
    EXPECT_EQ(scope().current(objects), std::nullopt);
}

TEST_P(ScopeStartupTest, StartupFunctionGoesThroughTheInitialisationFile) {
    ASSERT_TRUE(connect({}));
    const settings::PrivateProfile profile(iniFile_);
    EXPECT_EQ(readStartupSymbol(coreFunctions()), "");
    const std::string longest(kStartupSymbolBuffer - 1, 'f');
    for (const std::string& symbol : {std::string("_main"), longest, std::string()}) {
        SCOPED_TRACE(symbol.size());
        writeStartupSymbol(coreFunctions(), symbol);
        EXPECT_EQ(profile.find("INIT", "StartupSymbol"), symbol);
        EXPECT_EQ(readStartupSymbol(coreFunctions()), symbol);
    }
    // Set by hand in the file, as another run of the program would leave it.
    ASSERT_TRUE(settings::PrivateProfile(iniFile_).putString("INIT", "StartupSymbol", "reset_entry"));
    EXPECT_EQ(readStartupSymbol(coreFunctions()), "reset_entry");
}

TEST_P(ScopeStartupTest, ScopeDialogFromTheDebugMenu) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";
    const auto objects = scope().objects();
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_TRUE(scope().choose(objects[1].stored));

    CMainFrame frame;
    frame.show();
    QAction* action = frame.action(kCmdScope);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString("Scope..."));
    QMenu* debug = AfxFindSubMenu(frame.menuBar(), "&Debug");
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->actions().contains(action));
    frame.updateCommands();
    EXPECT_TRUE(action->isEnabled());

    // Opens on the current object; OK makes the chosen one current.
    bool opened = false;
    whenOpen<CScopeDlg>([&](CScopeDlg& dialog) {
        opened = true;
        EXPECT_EQ(dialog.windowTitle(), QString("Scope"));
        EXPECT_EQ(texts(dialog.List()), (QStringList{"main.c", "lib/util.c"}));
        EXPECT_EQ(dialog.List()->currentRow(), 1);
        EXPECT_TRUE(dialog.List()->currentItem()->isSelected());
        // Names of one length line up: narrow and wide glyphs draw alike.
        const QFontMetrics metrics(dialog.List()->font());
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiiiii")),
                  metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")));
        dialog.grab().save(QString::fromStdString(artifact("scope-dialog.png").string()));
        dialog.List()->setCurrentRow(0);
        dialog.OkButton()->click();
    });
    action->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(nowObject(), objects[0].stored);

    // A double click is OK.
    opened = false;
    whenOpen<CScopeDlg>([&](CScopeDlg& dialog) {
        opened = true;
        EXPECT_EQ(dialog.List()->currentRow(), 0);
        doubleClick(dialog.List(), 1);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    action->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(nowObject(), objects[1].stored);

    // The program goes away while the dialog is open: OK shows the symbol
    // layer's error and the dialog stays until cancelled.
    opened = false;
    bool stayed = false;
    whenOpen<CScopeDlg>([&](CScopeDlg& dialog) {
        opened = true;
        dialog.SetErrors(recordingErrors());
        forgetProgram();
        dialog.List()->setCurrentRow(0);
        dialog.OkButton()->click();
        stayed = dialog.isVisible();
        dialog.reject();
    });
    action->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(refusals_, (std::vector<std::string>{"current " + std::to_string(kNoScope)}));

    // Nothing to choose: OK keeps the dialog open without a word.
    refusals_.clear();
    CScopeDlg empty;
    empty.SetErrors(recordingErrors());
    empty.show();
    EXPECT_EQ(empty.List()->count(), 0);
    empty.OkButton()->click();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_TRUE(refusals_.empty());
}

TEST_P(ScopeStartupTest, StartupDialogFromTheEnvironmentMenu) {
    ASSERT_TRUE(connect({}));
    writeStartupSymbol(coreFunctions(), "_main");
    CMainFrame frame;
    frame.show();
    QAction* action = frame.action(kCmdEnvStartUp);
    ASSERT_NE(action, nullptr);
    QMenu* environment = AfxFindSubMenu(frame.menuBar(), "&Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_TRUE(environment->actions().contains(action));
    frame.updateCommands();
    EXPECT_TRUE(action->isEnabled());

    // Cancel keeps what was set.
    bool opened = false;
    whenOpen<CStartupDlg>([&](CStartupDlg& dialog) {
        opened = true;
        EXPECT_EQ(dialog.windowTitle(), QString("Startup"));
        EXPECT_EQ(dialog.FunctionEdit()->text(), QString("_main"));
        dialog.FunctionEdit()->setText("discarded");
        dialog.reject();
    });
    action->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(readStartupSymbol(coreFunctions()), "_main");

    // OK stores the function as typed, unchecked.
    opened = false;
    whenOpen<CStartupDlg>([&](CStartupDlg& dialog) {
        opened = true;
        EXPECT_EQ(dialog.FunctionEdit()->text(), QString("_main"));
        dialog.FunctionEdit()->setText("board_start");
        dialog.grab().save(QString::fromStdString(artifact("startup-dialog.png").string()));
        dialog.OkButton()->click();
    });
    action->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(settings::PrivateProfile(iniFile_).find("INIT", "StartupSymbol"), "board_start");

    // Nothing longer than the core hands back can be typed.
    CStartupDlg dialog;
    dialog.FunctionEdit()->setText(QString(2000, QLatin1Char('x')));
    EXPECT_EQ(dialog.FunctionEdit()->text().size(), static_cast<qsizetype>(kStartupSymbolBuffer - 1));
}

INSTANTIATE_TEST_SUITE_P(Links, ScopeStartupTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
