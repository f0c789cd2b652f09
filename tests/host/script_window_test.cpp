// The script window on screen, driven by keys and the mouse, over the
// interpreter with recorded commands.
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/scr_wnd.h"
#include "tests/host/host_fixture.h"
#include "tests/host/qt_application_fixture.h"

#include <gmock/gmock.h>

#include <QSplitter>
#include <QTest>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

class ScriptWindowQtTest : public ScriptWindowTest {
protected:
    void SetUp() override {
        ScriptWindowTest::SetUp();
        ensureQApplication();
        console_.reset();
        AfxWriteProfileString("Other", "DefaultSavePath", folder_.path().c_str(), nullptr);
        frame_ = std::make_unique<CScrWnd>();
        frame_->UseInterpreter(*interpreter_);
        history_ = new CHisCmdView;
        frame_->SetView(history_);
        frame_->resize(640, 420);
        history_->OnInitialUpdate();
        frame_->show();
    }
    void TearDown() override {
        frame_.reset();
        ScriptWindowTest::TearDown();
    }
    void type(const QString& text) {
        CommandEditCtrl* edit = frame_->CommandEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<CScrWnd> frame_;
    CHisCmdView* history_ = nullptr;
};

TEST_F(ScriptWindowQtTest, TypedCommandsErrorsAndHistoryBrowsing) {
    ASSERT_TRUE(frame_->OutputView());
    ASSERT_EQ(frame_->Splitter()->count(), 2);
    type("fail now");
    CommandEditCtrl* edit = frame_->CommandEdit();
    EXPECT_EQ(edit->selectedText(), QString("fail now"));
    const auto& lines = frame_->Model().console().lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], ">fail now");
    EXPECT_EQ(lines[lines.size() - 2].rfind("ERROR 2600: ", 0), 0u);
    EXPECT_EQ(lines.back(), ">");

    type("go");
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_THAT(frame_->Model().history().entries(), ElementsAre("go"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QString("go"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());

    frame_->Model().console().setBusy(true);
    type("again");
    EXPECT_THAT(record_->commands, ElementsAre("fail now", "go"));
    frame_->Model().console().setBusy(false);
}

TEST_F(ScriptWindowQtTest, ListingMarkStopsTheRunAndTheWindowIsDrawn) {
    writeFile("scene.scr", "cmd 1\ncmd 2\ncmd 3\ncmd 4\n");
    type("before");
    ASSERT_EQ(frame_->Model().open("scene.scr"), 1);
    frame_->Refresh();
    const int height = history_->fontMetrics().lineSpacing();
    QTest::mouseDClick(history_->viewport(), Qt::LeftButton, {}, QPoint(10, 2 * height + height / 2));
    EXPECT_EQ(frame_->Model().listing().markedLine(), 2);
    frame_->OnCommand(script_command::kStep);
    saveScreenshot(*frame_, "script-window.png");
    frame_->OnCommand(script_command::kRun);
    EXPECT_THAT(record_->commands, ElementsAre("before", "cmd 1", "cmd 2"));
    EXPECT_EQ(frame_->Model().listing().markedLine(), -1);
    EXPECT_EQ(frame_->Model().console().currentLine(), 2);
}

}  // namespace
}  // namespace qel::host::test
