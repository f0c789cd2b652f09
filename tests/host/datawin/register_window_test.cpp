// The register window opened by its command over a connected target with the
// shipped definition file: its rows and values, a register changed behind
// it, the bit-field buttons writing FLG, the bank bit and the hidden fields.
#include "tests/host/datawin/target_register.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/register/reg_list_ctrl.h"
#include "host/datawin/register/reg_win2_view.h"
#include "host/datawin/register/reg_wnd2.h"
#include "host/datawin/register/register_font_setting.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/settings/private_profile.h"

#include "core/api/in1.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace qel::host::test {
namespace {

class RegisterWindowTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        folder0_ = vqbApp().ProgramFolder();
        name0_ = vqbApp().ApplicationName();
        vqbApp().SetProgramFolder(QELVAR_BIN_DIR);
        vqbApp().SetApplicationName("qelvar");
        CRegWin2View::SetDialogErrors(recordingErrors());
    }
    void TearDown() override {
        CRegWin2View::SetDialogErrors(standardDialogErrors());
        vqbApp().SetProgramFolder(folder0_);
        vqbApp().SetApplicationName(name0_);
        FrameTargetTest::TearDown();
    }
    static QString rows(const CRegListCtrl& list) {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(0) + "=" + list.topLevelItem(i)->text(1);
        return texts.join(' ');
    }
    // The settings file holding `text`; the profile of the run.
    std::filesystem::path useProfile(const std::string& text) {
        const auto profile = folder_.path() / "qelvar.ini";
        std::ofstream(profile) << text;
        vqbApp().SetProfileFile(profile);
        return profile;
    }
    // The main window, shown, its window commands ready.
    static std::unique_ptr<CMainFrame> showMainFrame() {
        vqbApp().CreateWindowTemplates();
        auto frame = std::make_unique<CMainFrame>();
        frame->resize(900, 640);
        frame->show();
        return frame;
    }
    static CRegButton* button(CRegWin2View& view, const std::string& name) {
        for (CRegButton* b : view.Buttons())
            if (b->Field()->Name() == name) return b;
        return nullptr;
    }
    std::filesystem::path folder0_;
    std::string name0_;
};

TEST_P(RegisterWindowTest, ShowsTheTargetsRegistersAndWritesBitFields) {
    const auto profile = folder_.path() / "qelvar.ini";
    std::ofstream(profile) << "[OTHER]\nFMT=3\n";
    vqbApp().SetProfileFile(profile);
    ASSERT_TRUE(connect({}));
    const std::pair<std::int32_t, std::int32_t> values[] = {{0, 0x1234}, {1, 0}, {8, 0xBEEF}, {18, 0}, {19, 0x1000}};
    for (const auto& [number, value] : values) ASSERT_EQ(IN1_Put_reg(number, value), 1);

    vqbApp().CreateWindowTemplates();
    auto frame = std::make_unique<CMainFrame>();
    frame->resize(900, 640);
    frame->show();
    QMdiArea& area = *frame->mdiArea();
    ASSERT_TRUE(frame->router().run(41252));
    ASSERT_EQ(area.subWindowList().size(), 1);
    auto* regFrame = qobject_cast<CRegWnd2*>(area.activeSubWindow());
    ASSERT_NE(regFrame, nullptr);
    EXPECT_EQ(regFrame->windowTitle(), QString("0 Bank - Register Window"));
    CRegWin2View* view = CRegWin2View::Current();
    ASSERT_NE(view, nullptr);
    regFrame->resize(320, 560);
    QApplication::processEvents();
    CRegListCtrl& list = *view->List();
    EXPECT_TRUE(rows(list).startsWith("R0=1234 R1=0000 R2="));
    EXPECT_FALSE(rows(list).contains("FLG"));
    EXPECT_TRUE(rows(list).contains("PC=001000"));
    ASSERT_EQ(view->Buttons().size(), 9u);

    // A register changed behind the window shows red after the core's
    // register-written event reached the document.
    ASSERT_EQ(IN1_Put_reg(1, 0x77), 1);
    QApplication::processEvents();
    CVqbDoc& document = *vqbApp().GetDocument();
    EXPECT_TRUE(rows(list).contains("R1=0077"));
    EXPECT_EQ(view->Model().Rows()[1]->Changed(), 1u);
    EXPECT_EQ(view->Model().Rows()[0]->Changed(), 0u);
    view->grab().save(QString::fromStdString(artifact("register-window.png").string()));

    // C writes FLG in the target; B switches the list to bank 1.
    ASSERT_NE(button(*view, "C"), nullptr);
    button(*view, "C")->click();
    EXPECT_EQ(targetRegister(18), 1u);
    document.UpdateAllViews(nullptr, 1007);
    EXPECT_EQ(view->ValueFields()[0]->text(), QString("1"));
    button(*view, "B")->click();
    document.UpdateAllViews(nullptr, 1007);
    EXPECT_EQ(targetRegister(18), 0x11u);
    EXPECT_EQ(regFrame->windowTitle(), QString(" 1 Bank - Register Window"));
    EXPECT_TRUE(rows(list).startsWith("R0=BEEF "));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QString("Hex"));

    // Hidden bit fields: FLG is a row with its picture.
    view->OnCommand(register_command::kHideFlags);
    EXPECT_TRUE(rows(list).contains("FLG=C---B---0"));
    EXPECT_EQ(list.geometry().height(), view->viewport()->height());
    view->OnCommand(register_command::kHideFlags);

    // The context menu of a row: radix items, the bank items, the layout.
    std::unique_ptr<QMenu> menu(view->MakeContextMenu(0));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
    EXPECT_EQ(items, QStringList({"&Hex", "&Dec", "&Bin", "Bank&0", "Bank&1", "Layout", "&Font..."}));
    view->grab().save(QString::fromStdString(artifact("register-window-bank1.png").string()));

    // While the program runs, editing a register or a field only beeps.
    refusals_.clear();
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    document.UpdateAllViews(nullptr, 1001);
    view->EditRow(0);
    if (view->Buttons().front()->isVisible()) view->ClickField(view->Buttons().front());
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    document.UpdateAllViews(nullptr, 1002);
    EXPECT_EQ(refusals_, (std::vector<std::string>{"beep", "beep"}));

    // A narrow window puts the fields in more rows.
    regFrame->resize(140, 560);
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(artifact("register-window-narrow.png").string()));
    regFrame->close();
}

TEST(RegisterFontSetting, FaceAndThirteenNumbers) {
    FontDescription font;
    std::strcpy(font.faceName, "DejaVu Sans Mono");
    font.height = -13;
    font.weight = 400;
    font.charSet = 128;
    font.pitchAndFamily = 49;
    const std::string text = formatRegisterFont(font);
    EXPECT_EQ(text, "DejaVu Sans Mono,-13,0,0,0,400,0,0,0,128,0,0,0,49");
    const auto back = parseRegisterFont(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(formatRegisterFont(*back), text);
    for (const char* refused : {"", "Courier", "Courier,-13,0,0,0,400,0,0,0,128,0,0,0",
                                "Courier,-13,0,0,0,400,0,0,0,128,0,0,0,49,1", ",-13,0,0,0,400,0,0,0,128,0,0,0,49",
                                "Courier,-13,0,0,0,400,0,0,0,300,0,0,0,49", "Courier,x,0,0,0,400,0,0,0,128,0,0,0,49",
                                "A face name far longer than thirty-one,-13,0,0,0,400,0,0,0,128,0,0,0,49",
                                "Cou\nrier,-13,0,0,0,400,0,0,0,128,0,0,0,49"})
        EXPECT_FALSE(parseRegisterFont(refused)) << refused;
    constexpr char kZeroInFace[] = "\0jo,-3,0,0,0,40,0,0,0,128,0,0,0,49";
    EXPECT_FALSE(parseRegisterFont(std::string(kZeroInFace, sizeof kZeroInFace - 1)));
}

TEST_P(RegisterWindowTest, OptionMenuFontAndSizeAcrossWindows) {
    // A font without its numbers gives the display font.
    const auto profile = useProfile("[OTHER]\nFMT=3\n[RegisterWindow]\nFont=Courier\n");
    ASSERT_TRUE(connect({}));
    const auto frame = showMainFrame();
    const auto open = [&]() -> CRegWnd2* {
        if (!frame->router().run(41252)) return nullptr;
        QApplication::processEvents();
        return qobject_cast<CRegWnd2*>(frame->mdiArea()->activeSubWindow());
    };
    const auto optionTexts = [] {
        QStringList texts;
        for (QAction* bar : CRegWnd2::WindowMenu()->actions())
            if (bar->menu())
                for (QAction* action : bar->menu()->actions()) texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    };
    CRegWnd2* first = open();
    ASSERT_NE(first, nullptr);
    // The shipped definition starts in bank 0: the bank items lead, the
    // radix step is gone.
    const QStringList expected{"Bank&0", "Bank&1", "-", "&Font...", "Hide &Radix", "Hide &FLAGs", "&Hex", "&Dec", "&Bin"};
    EXPECT_EQ(optionTexts(), expected);
    EXPECT_NE(CRegWin2View::Current()->List()->font().family(), QString("Courier"));
    first->resize(333, 444);
    QApplication::processEvents();
    first->close();
    QApplication::processEvents();
    const settings::PrivateProfile written(profile);
    EXPECT_EQ(written.getString("RegisterWindow", "WindowSize"), "333,444");
    const auto font = parseRegisterFont(written.getString("RegisterWindow", "Font"));
    ASSERT_TRUE(font);
    // The core keeps its copy for the resume at the next start.
    EXPECT_NE(settings::PrivateProfile(iniFile_).getString("Resume", "RegisterWindow"), "");

    // The next window takes them, and the items are not added twice.
    CRegWnd2* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), QSize(333, 444));
    EXPECT_EQ(optionTexts(), expected);
    second->close();
}

// The radix a row is shown in, as the person reads it in the window's
// Option menu and in the row's context menu: one state in both, whichever
// menu set it. Each menu opened and its item clicked as a person does: a
// right click on the row, the Option menu popped up from the main menu.
TEST_P(RegisterWindowTest, TheOptionMenuAndTheContextMenuShowOneRadix) {
    useProfile("[OTHER]\nFMT=3\n");
    ASSERT_TRUE(connect({}));
    const auto frame = showMainFrame();
    ASSERT_TRUE(frame->router().run(41252));
    QApplication::processEvents();
    CRegWin2View* view = CRegWin2View::Current();
    ASSERT_NE(view, nullptr);
    CRegListCtrl& list = *view->List();
    QMenu* option = nullptr;
    for (QAction* bar : CRegWnd2::WindowMenu()->actions())
        if (bar->menu()) option = bar->menu();
    ASSERT_NE(option, nullptr);
    const auto itemOf = [](QMenu& menu, const QString& text) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    };
    // The checked one of Hex, Dec and Bin, "" for none.
    const auto checkedRadix = [&](QMenu& menu) {
        QStringList checked;
        for (const char* text : {"&Hex", "&Dec", "&Bin"}) {
            QAction* item = itemOf(menu, QString::fromLatin1(text));
            if (item && item->isChecked()) checked << item->text();
        }
        return checked.join(',');
    };
    const auto openOption = [&] {
        option->popup(frame->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        return checkedRadix(*option);
    };
    // A right click on row `row`: the menu the window pops up.
    const auto rightClick = [&](int row) -> QMenu* {
        const QRect place = list.visualItemRect(list.topLevelItem(row));
        QContextMenuEvent click(QContextMenuEvent::Mouse, place.center(), list.viewport()->mapToGlobal(place.center()));
        QApplication::sendEvent(list.viewport(), &click);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    const auto choose = [&](QMenu& menu, const char* text) {
        QAction* item = itemOf(menu, QString::fromLatin1(text));
        ASSERT_NE(item, nullptr) << text;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
        QApplication::processEvents();
    };
    struct Step {
        int row;
        const char* chosenInContext;  // null: chosen in the Option menu
        const char* chosen;
        const char* shown;
    };
    // Row 1 first: the Option menu of a row the person clicked is that
    // row's, not one the window selected before.
    const Step steps[] = {{1, nullptr, nullptr, "&Hex"},
                          {1, "&Dec", nullptr, "&Dec"},
                          {1, nullptr, "&Bin", "&Bin"},
                          {0, nullptr, nullptr, "&Hex"},
                          {0, "&Bin", nullptr, "&Bin"}};
    // What each menu shows for the row, each opened on its own.
    const auto shownFor = [&](int row) {
        QMenu* context = rightClick(row);
        const QString inContext = context ? checkedRadix(*context) : QStringLiteral("no menu");
        if (context) context->close();
        const QString inOption = openOption();
        option->close();
        QApplication::processEvents();
        return std::make_pair(inContext.toStdString(), inOption.toStdString());
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QStringLiteral("row %1, then %2").arg(step.row).arg(step.shown).toStdString());
        const auto before = shownFor(step.row);
        EXPECT_EQ(before.second, before.first) << "the Option menu and the context menu differ";
        if (step.chosenInContext) {
            QMenu* context = rightClick(step.row);
            ASSERT_NE(context, nullptr) << "the right click opened no menu";
            choose(*context, step.chosenInContext);
        }
        if (step.chosen) {
            openOption();
            choose(*option, step.chosen);
        }
        const auto after = shownFor(step.row);
        EXPECT_EQ(after.first, step.shown) << "in the context menu";
        EXPECT_EQ(after.second, step.shown) << "in the Option menu";
    }
    EXPECT_EQ(list.topLevelItem(0)->text(2), QString("Bin"));
    EXPECT_EQ(list.topLevelItem(1)->text(2), QString("Bin"));
}

// The first window of a profile without its sizes opens as large as its
// content: its title whole, the radix column inside the list and every
// row down to PC on screen, within the window area.
TEST_P(RegisterWindowTest, AFreshProfileOpensItWithItsRowsColumnsAndTitleShown) {
    useProfile("[OTHER]\nFMT=3\n");
    ASSERT_TRUE(connect({}));
    const auto frame = showMainFrame();
    ASSERT_TRUE(frame->router().run(41252));
    QApplication::processEvents();
    auto* window = qobject_cast<CRegWnd2*>(frame->mdiArea()->activeSubWindow());
    ASSERT_NE(window, nullptr);
    window->grab().save(QString::fromStdString(artifact("register-window-fresh.png").string()));

    // The title as the style draws it at this width.
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.text = window->windowTitle();
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = window->windowFlags();
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    bar.rect = QRect(0, 0, window->width() - 2 * border,
                     window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window));
    const QRect label = window->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, window);
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    EXPECT_EQ(QFontMetrics(titleFont).elidedText(bar.text, Qt::ElideRight, label.width() - 14), bar.text);

    const CRegListCtrl& list = *CRegWin2View::Current()->List();
    const QRect inside = list.viewport()->rect();
    EXPECT_FALSE(list.isColumnHidden(2));
    EXPECT_GE(list.columnWidth(2), list.header()->sectionSizeHint(2));  // "Radix" whole
    EXPECT_LE(list.header()->sectionViewportPosition(2) + list.columnWidth(2), inside.width());
    const QList<QTreeWidgetItem*> pc = list.findItems("PC", Qt::MatchExactly, 0);
    ASSERT_EQ(pc.size(), 1);
    EXPECT_TRUE(inside.contains(list.visualItemRect(pc.front())));
    // No taller than the window area, which may hold fewer than all rows.
    EXPECT_TRUE(frame->mdiArea()->viewport()->rect().contains(window->geometry()));
    window->close();
}

// Reopened at start-up, the window takes its resume entry's place and its
// kind's settings: as wide as it was, not as wide as its columns.
TEST_P(RegisterWindowTest, ResumedItComesBackWithItsSize) {
    useProfile("[OTHER]\nFMT=3\n[RegisterWindow]\nWindowSize=333,444\nColumnWidth=40,90,30\n"
               "[Resume]\nRegisterWindow1Placement=44,0,1,-1,-1,-1,-1,10,343,20,464,1\n");
    ASSERT_TRUE(connect({}));
    const auto frame = showMainFrame();
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    const bool opened = frame->router().run(41252);
    vqbApp().SetResume(0);
    vqbApp().SetInitial(0);
    ASSERT_TRUE(opened);
    QApplication::processEvents();
    auto* window = qobject_cast<CRegWnd2*>(frame->mdiArea()->activeSubWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), QRect(10, 20, 333, 444));
    EXPECT_EQ(CRegWin2View::Current()->List()->columnWidth(1), 90);
    window->close();
}

// Stored widths no screen shows fit the columns to their texts instead,
// as without any: a sum of 2^31-1 widths would overflow the window's width.
TEST_P(RegisterWindowTest, StoredColumnWidthsPastAnyScreenAreFittedToTheTexts) {
    ASSERT_TRUE(connect({}));
    const auto frame = showMainFrame();
    const auto open = [&frame](const std::string& stored) {
        std::ofstream(vqbApp().ProfilePath()) << "[OTHER]\nFMT=3\n[RegisterWindow]\nColumnWidth=" << stored << "\n";
        EXPECT_TRUE(frame->router().run(41252));
        QApplication::processEvents();
        return qobject_cast<CRegWnd2*>(frame->mdiArea()->activeSubWindow());
    };
    useProfile("");
    const auto widths = [](CRegWnd2* window) {
        const CRegListCtrl* list = window->findChild<CRegListCtrl*>();
        return list ? std::vector<int>{list->columnWidth(0), list->columnWidth(1), list->columnWidth(2)}
                    : std::vector<int>{};
    };
    // Gone before the next opens, which would otherwise find it open.
    const auto closeNow = [](CRegWnd2* window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    CRegWnd2* fitted = open("");
    ASSERT_NE(fitted, nullptr);
    const std::vector<int> fitting = widths(fitted);
    const QSize fittedSize = fitted->size();
    closeNow(fitted);
    struct Case {
        const char* stored;
        std::vector<int> widths;  // empty: fitted to the texts
    };
    const Case cases[] = {
        {"40,90,30", {40, 90, 30}},
        {"0,8192,0", {0, 8192, 0}},
        {"2147483647,2147483647,2147483647", {}},
        {"16777215,90,30", {}},
        {"40,8193,30", {}},
        {"40,90,-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CRegWnd2* window = open(c.stored);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(widths(window), c.widths.empty() ? fitting : c.widths);
        if (c.widths.empty()) {
            EXPECT_EQ(window->size(), fittedSize);
            EXPECT_TRUE(frame->mdiArea()->viewport()->rect().contains(window->geometry()));
        }
        if (std::strcmp(c.stored, "2147483647,2147483647,2147483647") == 0)
            window->grab().save(QString::fromStdString(artifact("register-window-hostile-widths.png").string()));
        closeNow(window);
    }
}

TEST_P(RegisterWindowTest, WithoutItsDefinitionFileTheWindowIsNotMade) {
    const auto profile = folder_.path() / "qelvar.ini";
    std::ofstream(profile) << "[RegisterWindow]\nRDFNAME=missing\n";
    vqbApp().SetProfileFile(profile);
    ASSERT_TRUE(connect({}));
    vqbApp().CreateWindowTemplates();
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    EXPECT_EQ(vqbApp().CreateMDIChildFrame(vqbApp().GetDocTemplate(41252)), 0);
    EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(refusals_.front(), "error 801");
}

INSTANTIATE_TEST_SUITE_P(Links, RegisterWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
