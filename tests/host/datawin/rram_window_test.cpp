// The RAM monitor window opened by its command over a connected target: its
// rows show target memory, and the host's ticks sample it at the period
// while the program runs.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/rram/rram_view.h"
#include "host/datawin/rram/rram_wnd.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/in1.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>

namespace qel::host::test {
namespace {

class RramWindowTest : public FrameTargetTest {};

TEST_P(RramWindowTest, ShowsTheAreaAndSamplesWhileRunning) {
    const auto profile = folder_.path() / "qelvar.ini";
    std::ofstream(profile) << "[OTHER]\nFMT=3\n";
    vqbApp().SetProfileFile(profile);
    ASSERT_TRUE(connect({}));
    std::uint32_t now = 0;
    CRramView::SetClock([&now] { return now; });
    std::uint32_t base = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);
    poke(base, {'Q', 'e', 'l', 'v', 'a', 'r', 0, 1, 2, 0xFF});

    vqbApp().CreateWindowTemplates();
    auto frame = std::make_unique<CMainFrame>();
    frame->resize(900, 600);
    frame->show();
    ASSERT_TRUE(frame->router().run(41255));
    auto* ramFrame = qobject_cast<CRramWnd*>(frame->mdiArea()->activeSubWindow());
    ASSERT_NE(ramFrame, nullptr);
    EXPECT_EQ(ramFrame->windowTitle(), QString("RAM Monitor Window"));
    ramFrame->resize(760, 300);
    QApplication::processEvents();
    CRramView* view = CRramView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->Rows(), 3);
    EXPECT_EQ(view->Data().GetData(base), 'Q');
    EXPECT_EQ(view->Data().ReadLength(), std::uint32_t(view->Rows()) * 16);

    writeLoopProgram();
    CVqbDoc& document = *vqbApp().GetDocument();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    document.UpdateAllViews(nullptr, 1001);
    // The period is the slow monitor's or the default, by the core's answer.
    const std::uint32_t period = static_cast<std::uint32_t>(view->Sampler().period());
    now = period - 1;
    document.UpdateAllViews(nullptr, 1204);
    EXPECT_EQ(view->Sampler().logTime(), 0u);
    now = period;
    document.UpdateAllViews(nullptr, 1204);
    EXPECT_EQ(view->Sampler().logTime(), period);
    view->grab().save(QString::fromStdString(artifact("rram-window.png").string()));
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
    document.UpdateAllViews(nullptr, 1002);
    CRramView::SetClock({});
    ramFrame->close();
}

INSTANTIATE_TEST_SUITE_P(Links, RramWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
