// The source view drawn offscreen against a core whose answers the test
// sets: a function of scene.c whose lines 3, 4 and 6 hold code.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <QApplication>
#include <QImage>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::test::fakeCore;

QColor color(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

class SrcViewTest : public qel::host::test::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        qel::host::test::ensureQApplication();
        qel::test::resetFakeCore();
        const auto path = folder_.path() / "scene.c";
        std::ofstream(path) << "#include \"scene.h\"\n"
                               "int counter;\n"
                               "void tick(void) {\n"
                               "\tcounter++;\n"
                               "\n"
                               "\treturn;\n"
                               "}\n";
        auto& core = fakeCore();
        core.fullPath = path.string();
        core.objects = {{"tick", 0x100, 0x113}};
        core.lineToAddr = {{3, 0x100}, {4, 0x104}, {6, 0x10C}};
        core.addrToLine = {{0x100, 3}, {0x104, 4}, {0x10C, 6}};
        for (std::uint32_t a = 0x100; a < 0x104; a += 2) core.instructionLength[a] = 2;
        core.instructionLength[0x104] = 4;
        core.instructionLength[0x108] = 4;
        for (std::uint32_t a = 0x10C; a < 0x114; a += 2) core.instructionLength[a] = 2;
        core.pc = 0x100;
        core.marks = {{0x104, "B"}};
    }

    // The text cell's colour of a row, a little right of the cell's left edge.
    QColor textCellColor(CSrcView& view, int row) {
        QRect cell;
        view.GetRectColumn(CSrcView::kColText, row, &cell);
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(cell.right() - 2, cell.top() + 1);
    }

    // How the text of a row stands out from its background, as drawn: the
    // contrast ratio (1 to 21, of relative luminances) between the cell's
    // background and the pixel of its text that differs from it most.
    static double textContrast(CSrcView& view, int row) {
        QRect cell;
        view.GetRectColumn(CSrcView::kColText, row, &cell);
        const QImage image = view.viewport()->grab().toImage();
        const auto luminance = [](QColor c) {
            const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        const double background = luminance(image.pixelColor(cell.right() - 2, cell.top() + 1));
        double ratio = 1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right() - 2; ++x) {
                const double l = luminance(image.pixelColor(x, y));
                ratio = std::max(ratio, (std::max(l, background) + 0.05) / (std::min(l, background) + 0.05));
            }
        return ratio;
    }

    // A source view in a source window of the area, shown.
    template <class Frame = CSrcWnd, class View = CSrcView>
    std::pair<Frame*, View*> openInFrame(QMdiArea& area) {
        auto* frame = new Frame;
        area.addSubWindow(frame);
        auto* view = new View;
        view->UseCore(core_);
        frame->SetView(view);
        area.resize(700, 300);
        area.show();
        return {frame, view};
    }

    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
};

TEST_F(SrcViewTest, ShowsTheProgramCounterAndBreakLinesInTheirColoursInEachMode) {
    CSrcView view;
    view.UseCore(core_);
    view.resize(640, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetDispMode(kSourceMode);
    view.OnOptionViewPC();
    ASSERT_EQ(view.Model().displayMode(), kSourceMode);
    // The whole file fits, so it starts at line 1.
    ASSERT_EQ(view.Model().topLine(), 1);
    const auto& colors = view.Model().colors();
    // Row n shows line n: 3 is the program counter's, 4 holds a break.
    EXPECT_EQ(textCellColor(view, 3), color(colors.m_BkColorPC));
    EXPECT_EQ(textCellColor(view, 4), color(colors.m_BkColorBP));
    EXPECT_EQ(textCellColor(view, 5), color(colors.m_BkColorText));
    // Their text reads as well as a text meant to be read at a glance
    // (7:1 and more).
    EXPECT_GE(textContrast(view, 3), 7.0) << "the program counter's line";
    EXPECT_GE(textContrast(view, 4), 7.0) << "the break's line";
    qel::host::test::saveScreenshot(view, "source-view-colours-source.png");

    // A double click on the break cell of line 6 sets a break there; a
    // second one clears it.
    QRect cell;
    view.GetRectColumn(CSrcView::kColBreak, 6, &cell);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(fakeCore().marks[0x10C], "B");
    EXPECT_EQ(textCellColor(view, 6), color(colors.m_BkColorBP));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(fakeCore().marks.count(0x10C), 0u);

    ASSERT_EQ(view.ChgViewMix("scene.c", 1), 1);
    ASSERT_EQ(view.Model().displayMode(), kMixMode);
    // Line 3 on row 3 is a source line in the mixed colours, its first
    // instruction (the program counter's) on row 4.
    EXPECT_EQ(textCellColor(view, 3), color(colors.m_BkColorMix));
    EXPECT_EQ(textCellColor(view, 4), color(colors.m_BkColorPC));
    qel::host::test::saveScreenshot(view, "source-view-colours-mixed.png");

    view.SetDispMode(kDisasmMode);
    ASSERT_EQ(view.ChgViewAddr(0x100), 1);
    EXPECT_EQ(view.Model().disasm().GetCount() > 3, true);
    EXPECT_EQ(textCellColor(view, 1), color(colors.m_BkColorPC));
    EXPECT_EQ(textCellColor(view, 3), color(colors.m_BkColorBP));  // 0x104
    qel::host::test::saveScreenshot(view, "source-view-colours-disasm.png");
}

// A window reopened at the start in disassembly mode at the program
// counter's address marks that row before any stop.
TEST_F(SrcViewTest, AWindowRestoredInDisassemblyModeMarksTheProgramCounterAtOnce) {
    // Disassembly mode (field 1), top address 0x100 (field 17).
    AfxWriteProfileString("SrcWindow", "SrcWindowView", "1,1,1,1,1,1,1,1,10,1,12,8,1,0,1,0,256,0", nullptr);
    vqbApp().SetInitial(1);
    CSrcView view;
    view.UseCore(core_);
    view.resize(640, 200);
    view.OnInitialUpdate();
    vqbApp().SetInitial(0);
    ASSERT_EQ(view.Model().displayMode(), kDisasmMode);
    ASSERT_EQ(view.Model().topAddress(), 0x100u);
    const auto& colors = view.Model().colors();
    EXPECT_EQ(view.Model().DisAsmColor(0x100), (qel::srcwin::ColorPair{colors.m_ColorPC, colors.m_BkColorPC}));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(textCellColor(view, 1), color(colors.m_BkColorPC));
    qel::host::test::saveScreenshot(view, "source-view-restored-disasm.png");
}

// A derived view's colour rule is the one the view paints with.
class PcLineMarkingView : public CSrcView {
public:
    void SetSrcColor(qel::srcwin::ColorPair& colors, long line) override {
        colors = {0x000000, IsPCLine(line) ? 0x00FF00u : 0xFFFFFFu};
    }
};

TEST_F(SrcViewTest, ADerivedViewPaintsWithItsOwnColours) {
    PcLineMarkingView view;
    view.UseCore(core_);
    view.resize(640, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetDispMode(kSourceMode);
    view.OnOptionViewPC();
    EXPECT_EQ(textCellColor(view, 3), QColor(0, 255, 0));
    EXPECT_EQ(textCellColor(view, 4), QColor(255, 255, 255));
}

TEST_F(SrcViewTest, TheFrameTitleNamesTheFileShownExceptInDisassemblyMode) {
    QMdiArea area;
    const auto [frame, view] = openInFrame(area);
    ASSERT_EQ(view->ChgViewSource("scene.c", 1), 1);
    EXPECT_EQ(frame->windowTitle(), "Source Window [scene.c]");
    AfxWriteProfileInt("OTHER", "HIDEPATH", 0, nullptr);
    view->SetDispMode(kSourceMode);
    EXPECT_EQ(frame->windowTitle(),
              "Source Window [" + QString::fromStdString(fakeCore().fullPath) + "]");
    view->SetDispMode(kDisasmMode);
    EXPECT_EQ(frame->windowTitle(), "Source Window");
    CPrgWnd program;
    EXPECT_EQ(program.windowTitle(), "Program Window");
}

// A window that stays when its file goes (the program window) draws again
// after a load instead of keeping its picture of the file.
TEST_F(SrcViewTest, ALoadRedrawsAWindowThatKeepsItsFileGone) {
    QMdiArea area;
    const auto [frame, view] = openInFrame(area);
    frame->m_bCloseOnMissingFile = 0;
    ASSERT_EQ(view->ChgViewSource("scene.c", 1), 1);
    QApplication::processEvents();

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    view->viewport()->installEventFilter(&counter);
    std::filesystem::remove(fakeCore().fullPath);
    view->OnUpdate(nullptr, 1010, nullptr);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(view->Model().file().GetFileMaxLine(), 0);
    view->viewport()->removeEventFilter(&counter);
}

// While the target needs the program window, the window offers no way to
// close it: no close button on its title bar, no Close in its system menu,
// and a close request is refused. Once the target lets it go, both come
// back at the window's next activation and a close request closes it.
TEST_F(SrcViewTest, TheProgramWindowOffersCloseOnlyWhileTheTargetLetsItGo) {
    QMdiArea area;
    QMdiSubWindow* other = area.addSubWindow(new QWidget);
    CPrgWnd* frame = openInFrame<CPrgWnd, CPrgView>(area).first;
    QApplication::processEvents();
    const auto closeItem = [frame]() -> const QAction* {
        for (const QAction* action : frame->systemMenu()->actions())
            if (action->text() == QStringLiteral("&Close")) return action;
        return nullptr;
    };
    ASSERT_NE(closeItem(), nullptr);
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(closeItem()->isVisible());

    struct Answer {
        std::int32_t service;
        bool offered;
        const char* screenshot;
    };
    for (const Answer& answer : {Answer{1, true, "program-window-closable.png"},
                                 Answer{0, false, "program-window-kept.png"}}) {
        SCOPED_TRACE(answer.service);
        fakeCore().services[1018] = answer.service;
        area.setActiveSubWindow(other);
        area.setActiveSubWindow(frame);
        EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowSystemMenuHint), answer.offered);
        EXPECT_EQ(closeItem()->isVisible(), answer.offered);
        EXPECT_TRUE(frame->isVisible());
        qel::host::test::saveScreenshot(area, answer.screenshot);
    }

    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    fakeCore().services[1018] = 1;
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
