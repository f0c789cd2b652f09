// Custom windows of compiled programs on the desktop: opened through the
// library's hand-off and entry points in a real window area, driven with
// offscreen mouse, key, scroll, size and timer events, closed, and
// reopened at the next start from their resume entries.
#include "addins/macro/api/ybengine.h"
#include "addins/macro/library/macro_library.h"
#include "addins/macro/window/customview.h"
#include "addins/macro/window/customwnd.h"
#include "addins/macro/window/qt_canvas.h"
#include "addins/macro/window/window_tables.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/pump/qt_message_pump.h"
#include "platform/settings/private_profile.h"
#include "custom_window_desktop_fixture.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace qel::test::macro {
namespace {

namespace w = qel::macro::window;

class CustomWindowGui : public testing::Test {
protected:
    void SetUp() override {
        const auto unstarted = startApplication(folder_.path() / "qelvar.ini");
        ASSERT_FALSE(unstarted) << *unstarted;
        CVqbCoreApp& app = vqbApp();
        area_ = std::make_unique<QMdiArea>();
        area_->resize(820, 560);
        area_->show();
        app.SetMDIClient(area_.get());
        prompt_ = std::make_shared<RecordingPromptPort>();
        app.SetPromptPort(prompt_);
        ASSERT_EQ(InitializeMDIChildFrame(), 1);
    }

    void TearDown() override {
        for (QMdiSubWindow* window : area_->subWindowList()) delete window;
        vqbApp().SetMDIClient(nullptr);
        vqbApp().SetPromptPort(nullptr);
        area_.reset();
        vqbApp().Reset();
    }

    std::string write(const WindowProgram& program) {
        return writeProgram(folder_.path() / ("program" + std::to_string(files_++) + ".p"), program);
    }

    // The program run from its file as the custom-window list runs it; its
    // window, or null.
    customview* open(const WindowProgram& program) {
        const auto before = area_->subWindowList().size();
        LoadMacroFile(write(program).c_str());
        if (area_->subWindowList().size() == before) return nullptr;
        auto* frame = qobject_cast<CVqbCoreWnd*>(area_->subWindowList().last());
        return frame ? qobject_cast<customview*>(frame->View()) : nullptr;
    }

    static std::uint32_t word(customview* view, const WindowProgram& program, const std::string& label) {
        auto* engine = view->Model() ? view->Model()->engine() : nullptr;
        return engine ? engine->ReadMemory(program.address(label), 4) : 0xDEADBEEF;
    }
    static std::uint32_t runs(customview* view, const WindowProgram& program, std::uint32_t code) {
        return word(view, program, WindowProgram::runs(code));
    }
    static std::vector<std::uint32_t> words(customview* view, const WindowProgram& program, std::uint32_t code) {
        return {word(view, program, WindowProgram::word(code, 0)), word(view, program, WindowProgram::word(code, 1)),
                word(view, program, WindowProgram::word(code, 2))};
    }

    system::TemporaryFolder folder_{"custom-window-gui"};
    std::unique_ptr<QMdiArea> area_;
    std::shared_ptr<RecordingPromptPort> prompt_;
    int files_ = 0;
};

// Nothing drawn yet: white throughout, also the corner the first store
// leaves in a larger one.
TEST(CustomWindowCanvas, IsWhiteBeforeAnythingIsDrawn) {
    w::QtCanvas canvas;
    for (const QSize size : {QSize(1, 1), QSize(4, 3)}) {
        canvas.ensureSize(size);
        const QImage& image = canvas.image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
}

// Qt's font cache keeps every font looked up for the life of the process
// and compares later look-ups with their family names, while the window's
// library is unloaded whenever a desktop of the process ends: a name left
// in that library's text is read after the library has gone (a crash seen
// in a second desktop start of one process). Every face's names are the
// font's own.
TEST(CustomWindowCanvas, EachFacesFamilyNamesAreTheFontsOwn) {
    for (int face = -1; face <= int(w::kFaces.size()); ++face) {
        const QFont font = w::fontFor(w::CanvasFont{face, 16, false, false});
        ASSERT_FALSE(font.families().isEmpty()) << face;
        for (QString name : font.families())
            EXPECT_NE(name.data_ptr().d_ptr(), nullptr) << "face " << face << ": \"" << name.toStdString()
                                                        << "\" lies in the library's text";
    }
}

TEST_F(CustomWindowGui, DrawsWhatItsProgramDrawsWithItsControls) {
    // Results are numbered in the handlers' order: code 2's first.
    std::vector<HandlerSpec> handlers(3);
    handlers[0].code = 2;
    handlers[0].calls = {
        svc(218, {std::string("Gauges")}),
        svc(220, {20u, 250u, 120u, 280u, std::string("Write"), 101u}),
        svc(255, {150u, 170u, 300u, 280u, w::LBS_NOTIFY, 102u}),
        svc(256, {WordAt{"result2"}, std::string("alpha")}),
        svc(256, {WordAt{"result2"}, std::string("beta")}),
        svc(256, {WordAt{"result2"}, std::string("gamma")}),
        svc(276, {WordAt{"result2"}, 1u}),
        svc(225, {2u}),
        svc(226, {0u, 0u, 140u}),
        svc(226, {1u, w::SBPS_STRETCH, 100u}),
        svc(227, {0u, std::string("Ready")}),
        svc(227, {1u, std::string("Counter 0")}),
    };
    handlers[1].code = 4;
    handlers[1].calls = {
        svc(210, {0u, 0u, 400u, 160u, 8u}),
        svc(209, {10u, 150u, 390u, 150u, 0u}),
        svc(209, {10u, 150u, 10u, 10u, 0u}),
        svc(209, {10u, 140u, 100u, 60u, 4u}),
        svc(209, {100u, 60u, 200u, 100u, 4u}),
        svc(209, {200u, 100u, 300u, 30u, 4u}),
        svc(214, {320u, 20u, 440u, 140u, 440u, 80u, 380u, 20u, 0u, 2u}),
        svc(214, {320u, 20u, 440u, 140u, 380u, 20u, 440u, 80u, 0u, 14u}),
        svc(207, {20u, 0x8005u}),
        svc(206, {0u}),
        svc(203, {20u, 12u, std::string("Speed")}),
        svc(200, {40u, 12u}),
        svc(201, {std::string("Tank\t42 l")}),
    };
    handlers[2].code = 1;
    handlers[2].calls = {svc(227, {1u, std::string("Counter 1")})};
    const WindowProgram program({}, handlers);
    customview* view = open(program);
    ASSERT_NE(view, nullptr);
    auto* frame = qobject_cast<customwnd*>(view->Frame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Gauges"));
    EXPECT_EQ(frame->GetWinID(), 40623);
    EXPECT_EQ(runs(view, program, 2), 1u);
    frame->resize(640, 420);
    // Code 4 comes from a queued event, not from the paint handler.
    EXPECT_EQ(runs(view, program, 4), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(runs(view, program, 4) >= 1, 2000);

    const std::uint32_t buttonHandle = word(view, program, "result1");
    auto* button = qobject_cast<QPushButton*>(view->ControlWidget(buttonHandle));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Write"));
    auto* list = qobject_cast<QListWidget*>(view->ControlWidget(word(view, program, "result2")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(1)->isSelected());
    ASSERT_NE(view->StatusBar(), nullptr);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs(view, program, 1), 1u);
    EXPECT_EQ(words(view, program, 1), (std::vector<std::uint32_t>{101, w::BN_CLICKED, buttonHandle}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(runs(view, program, 1), 2u);
    EXPECT_EQ(words(view, program, 1)[1], w::LBN_SELCHANGE);
    EXPECT_EQ(view->Model()->control(word(view, program, "result2"))->list->getCurSel(), 2);

    QApplication::processEvents();
    const auto shot = screenshot(*frame, "custom-window.png");
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(CustomWindowGui, TurnsOffscreenEventsIntoCodesAndWords) {
    auto handlers = listeners();
    handlers[2].calls = {svc(221, {0u, 100u}), svc(223, {0u, 10u})};
    const WindowProgram program({}, handlers);
    customview* view = open(program);
    ASSERT_NE(view, nullptr);
    QWidget* port = view->viewport();
    const struct {
        const char* what;
        std::function<void()> event;
        std::uint32_t code;
        std::vector<std::uint32_t> words;  // 0xFFFFFFFF: any
    } cases[] = {
        {"left press", [&] { QTest::mousePress(port, Qt::LeftButton, {}, QPoint(10, 20)); }, 10, {w::MK_LBUTTON, 10, 20}},
        {"left release", [&] { QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(11, 21)); }, 11, {0, 11, 21}},
        {"right press with Shift", [&] { QTest::mousePress(port, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6)); }, 14,
         {w::MK_RBUTTON | w::MK_SHIFT, 5, 6}},
        {"right release", [&] { QTest::mouseRelease(port, Qt::RightButton, {}, QPoint(5, 6)); }, 15, {0, 5, 6}},
        {"move", [&] { QTest::mouseMove(port, QPoint(30, 40)); }, 12, {0, 30, 40}},
        {"double click", [&] { QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(7, 8)); }, 9, {w::MK_LBUTTON, 7, 8}},
        {"key down", [&] { QTest::keyPress(view, Qt::Key_F5); }, 7, {0x74, 1, 0xFFFFFFFF}},
        {"key up", [&] { QTest::keyRelease(view, Qt::Key_F5); }, 8, {0x74, 1, 0xFFFFFFFF}},
        {"a character", [&] { QTest::keyClick(view, Qt::Key_A); }, 0, {'a', 1, 0xFFFFFFFF}},
        {"a horizontal drag to the end",
         [&] {
             QScrollBar* bar = view->horizontalScrollBar();
             bar->setSliderDown(true);
             bar->setSliderPosition(bar->maximum());
         },
         6, {w::SB_THUMBTRACK, 100, 0xFFFFFFFF}},
        {"the thumb let go", [&] { view->horizontalScrollBar()->setSliderDown(false); }, 6, {w::SB_ENDSCROLL, 0, 0xFFFFFFFF}},
        {"a vertical line down", [&] { view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 18,
         {w::SB_LINEDOWN, 0, 0xFFFFFFFF}},
        {"a new size", [&] { view->Frame()->resize(500, 300); }, 16, {w::SIZE_RESTORED, 0xFFFFFFFF, 0xFFFFFFFF}},
        {"a stop", [&] { view->OnUpdate(nullptr, 1002, nullptr); }, 5, {1002, 0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = runs(view, program, c.code);
        c.event();
        EXPECT_GE(runs(view, program, c.code), before + 1) << c.what;
        const auto got = words(view, program, c.code);
        for (std::size_t i = 0; i < 3; ++i) {
            if (c.words[i] != 0xFFFFFFFF) {
                EXPECT_EQ(got[i], c.words[i]) << c.what << " word " << i;
            }
        }
    }
    EXPECT_EQ(words(view, program, 16)[1], std::uint32_t(view->viewport()->width()));
    EXPECT_EQ(words(view, program, 16)[2], std::uint32_t(view->viewport()->height()));
    // The bar stays where the program put it.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 1);
    // A key up carries the released state.
    EXPECT_EQ(words(view, program, 8)[2] & (w::KF_UP | w::KF_REPEAT), w::KF_UP | w::KF_REPEAT);
    // A character beyond ASCII arrives as its UTF-8 bytes.
    const std::uint32_t chars = runs(view, program, 0);
    QTest::sendKeyEvent(QTest::Press, view, Qt::Key_unknown, QStringLiteral("\u00e9"), Qt::NoModifier);
    EXPECT_EQ(runs(view, program, 0), chars + 2);
    EXPECT_EQ(words(view, program, 0)[0], 0xA9u);
    // Hints that are not the program's, and a timer.
    for (const long hint : {1023L, 1029L, 1034L}) view->OnUpdate(nullptr, hint, nullptr);
    EXPECT_EQ(runs(view, program, 5), 1u);
    view->Model()->setTimer(9, 10);
    QTRY_VERIFY_WITH_TIMEOUT(runs(view, program, 17) >= 1, 2000);
    EXPECT_EQ(words(view, program, 17)[0], 9u);
}

TEST_F(CustomWindowGui, OpensTenWindowsAtMostAndClosesOnlyOutsideAHandler) {
    auto handlers = listeners();
    handlers[4].calls = {svc(228, {std::string("Value?"), At{"buffer"}})};
    const WindowProgram program({}, handlers);
    std::vector<customview*> views;
    for (int i = 0; i < 10; ++i) {
        views.push_back(open(program));
        ASSERT_NE(views.back(), nullptr) << i;
    }
    EXPECT_EQ(open(program), nullptr);
    EXPECT_EQ(CreateMDIChildFrame(40623), 0);
    EXPECT_EQ(qel::macro::macroLibrary().engines().liveEngines(), 10u);
    // The number is the host's: the tenth window is the tenth.
    EXPECT_EQ(qobject_cast<customwnd*>(views.back()->Frame())->GetWindowNumber(), 10);

    // A close while the handler waits in the input dialog is refused.
    customview* first = views.front();
    QWidget* frame = first->Frame();
    bool closedInside = true;
    prompt_->whileOpen = [&] { closedInside = frame->close(); };
    prompt_->texts.push_back(std::string("12"));
    first->Model()->paint();
    EXPECT_FALSE(closedInside);
    EXPECT_EQ(word(first, program, "result0"), 1u);
    prompt_->whileOpen = nullptr;
    ASSERT_TRUE(frame->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area_->subWindowList().size(), 9);
    EXPECT_EQ(qel::macro::macroLibrary().engines().liveEngines(), 9u);
    EXPECT_NE(open(program), nullptr);
}

// A refused close counts only while its handler runs: the first close
// during each later handler is refused again, not taken as the repeat
// that stops the program.
TEST_F(CustomWindowGui, ARefusedCloseIsForgottenWhenItsHandlerEnds) {
    auto handlers = listeners();
    handlers[4].calls = {svc(228, {std::string("Value?"), At{"buffer"}})};
    const WindowProgram program({}, handlers);
    customview* view = open(program);
    ASSERT_NE(view, nullptr);
    QWidget* frame = view->Frame();
    int closes = 0;
    prompt_->whileOpen = [&] { closes += frame->close() ? 1 : 0; };
    for (const char* answer : {"12", "13"}) {
        SCOPED_TRACE(answer);
        prompt_->texts.push_back(std::string(answer));
        view->Model()->paint();
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(view->Model()->hasProgram());
        EXPECT_FALSE(view->Model()->programStopped());
    }
    EXPECT_EQ(runs(view, program, 4), 2u);
    prompt_->whileOpen = nullptr;
    EXPECT_TRUE(frame->close());
}

TEST_F(CustomWindowGui, AWindowWhoseProgramEndedClosesAndHearsNothing) {
    auto handlers = listeners();
    handlers[1].calls = {svc(89, {0u})};
    handlers[2].calls = {svc(220, {10u, 10u, 90u, 40u, std::string("End"), 5u})};
    const WindowProgram program({}, handlers);
    customview* view = open(program);
    ASSERT_NE(view, nullptr);
    auto* button = view->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(view->Model()->hasProgram());
    QTest::mouseClick(view->viewport(), Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_A);
    QWidget* frame = view->Frame();
    EXPECT_TRUE(frame->close());
}

// The program's create handler ends it (the exit service): the window
// stays, made and titled, with no program behind it, and the engine goes
// once the hand-off that ran the handler has finished with it.
TEST_F(CustomWindowGui, AProgramThatEndsInItsCreateHandlerLeavesItsWindowWithoutAProgram) {
    auto handlers = listeners();
    handlers[2].calls = {svc(218, {std::string("Brief")}), svc(89, {0u})};
    const WindowProgram program({}, handlers);
    customview* view = open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Frame()->windowTitle(), QStringLiteral("Brief"));
    EXPECT_FALSE(view->Model()->hasProgram());
    EXPECT_EQ(view->Model()->engine(), nullptr);
    EXPECT_EQ(qel::macro::macroLibrary().engines().liveEngines(), 0u);
    QTest::mouseClick(view->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    screenshot(*view->Frame(), "custom-window-ended-while-created.png");
    EXPECT_TRUE(view->Frame()->close());
}

// A handler that never returns, with no script window open: the Stop
// command stops it, as a repeated close request of its window does, and neither
// program is run again at the next start.
TEST_F(CustomWindowGui, AHandlerThatLoopsStopsOnTheStopCommandOrAClose) {
    qel::host::QtMessagePump pump;
    qel::host::CMainFrame main;
    // The windows open in the test's area, the main window only runs Stop.
    vqbApp().SetMDIClient(area_.get());
    auto handlers = listeners();
    handlers[5].loops = true;
    const WindowProgram program({}, handlers);
    customview* first = open(program);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(main.router().enabled(qel::host::kCmdStop));
    bool offered = false;
    QTimer::singleShot(10, [&] {
        offered = main.router().enabled(qel::host::kCmdStop);
        main.router().run(qel::host::kCmdStop);
    });
    first->OnUpdate(nullptr, 1002, nullptr);
    EXPECT_TRUE(offered);
    EXPECT_FALSE(first->Model()->hasProgram());
    EXPECT_TRUE(first->Model()->programStopped());
    EXPECT_FALSE(main.router().enabled(qel::host::kCmdStop));

    customview* second = open(program);
    ASSERT_NE(second, nullptr);
    QWidget* frame = second->Frame();
    // The first request is refused as any during a handler; the second stops it.
    bool closed = true;
    QTimer::singleShot(10, [&] { closed = frame->close() || frame->close(); });
    second->OnUpdate(nullptr, 1002, nullptr);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(second->Model()->hasProgram());
    EXPECT_TRUE(second->Model()->programStopped());

    vqbApp().SetQuitFlag(1);
    for (QMdiSubWindow* window : area_->subWindowList()) delete window;
    vqbApp().SetQuitFlag(0);
    EXPECT_EQ(qel::settings::PrivateProfile(vqbApp().ProfilePath()).getString("Resume", "CustomWindow1File", ""), "");
    EXPECT_EQ(qel::settings::PrivateProfile(vqbApp().ProfilePath()).getString("Resume", "CustomWindow2File", ""), "");

    // A program resumed at the start whose create handler loops: stopped,
    // its window is not reopened at the start after.
    auto createLoops = listeners();
    createLoops[2].loops = true;
    const std::string resumed = write(WindowProgram({}, createLoops));
    qel::settings::PrivateProfile(vqbApp().ProfilePath()).putString("Resume", "CustomWindow1File", resumed);
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    QTimer::singleShot(10, [&] { main.router().run(qel::host::kCmdStop); });
    EXPECT_EQ(CreateMDIChildFrame(40623), 1);
    vqbApp().SetResume(0);
    vqbApp().SetInitial(0);
    vqbApp().SetQuitFlag(1);
    for (QMdiSubWindow* window : area_->subWindowList()) delete window;
    vqbApp().SetQuitFlag(0);
    EXPECT_EQ(qel::settings::PrivateProfile(vqbApp().ProfilePath()).getString("Resume", "CustomWindow1File", ""), "");
}

TEST_F(CustomWindowGui, WindowsOpenAtShutDownComeBackAtTheNextStart) {
    const WindowProgram program({}, listeners());
    ASSERT_NE(open(program), nullptr);
    ASSERT_NE(open(program), nullptr);
    const std::string second = (folder_.path() / "program1.p").string();
    // Shut down with both open: the frames go with the main window.
    vqbApp().SetQuitFlag(1);
    for (QMdiSubWindow* window : area_->subWindowList()) delete window;
    vqbApp().SetQuitFlag(0);
    const qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
    EXPECT_EQ(profile.getString("Resume", "CustomWindow1File", "").empty(), false);
    EXPECT_EQ(profile.getString("Resume", "CustomWindow2File", "").empty(), false);
    EXPECT_NE(profile.getString("Resume", "WindowID", "").find("40623,40623,"), std::string::npos);
    EXPECT_EQ(qel::macro::macroLibrary().engines().liveEngines(), 0u);

    // The next start.
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    EXPECT_EQ(CreateMDIChildFrame(40623), 1);
    EXPECT_EQ(CreateMDIChildFrame(40623), 1);
    vqbApp().SetResume(0);
    vqbApp().SetInitial(0);
    ASSERT_EQ(area_->subWindowList().size(), 2);
    for (QMdiSubWindow* window : area_->subWindowList()) {
        auto* view = qobject_cast<customview*>(qobject_cast<CVqbCoreWnd*>(window)->View());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(runs(view, program, 2), 1u);
        EXPECT_EQ(view->Model()->engine()->ModulePath().empty(), false);
    }

    // A program file gone by then: no window and no message.
    for (QMdiSubWindow* window : area_->subWindowList()) delete window;
    std::filesystem::remove(folder_.path() / "program0.p");
    std::filesystem::remove(second);
    vqbApp().SetInitial(1);
    vqbApp().SetResume(1);
    EXPECT_EQ(CreateMDIChildFrame(40623), 0);
    vqbApp().SetResume(0);
    vqbApp().SetInitial(0);
    EXPECT_TRUE(area_->subWindowList().isEmpty());
}

}  // namespace
}  // namespace qel::test::macro
