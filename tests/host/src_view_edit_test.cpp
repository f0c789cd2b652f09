// Edit mode of a source window in a main window, offscreen: the modified
// mark, saving, the save questions, the locks against another process, and
// the main window's edit pane.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/srcwin/edit_request.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_view.h"
#include "host/srcwin/src_wnd.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/host/srcwin/fake_core_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/child_end.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace cmd = qel::srcwin::cmd;
using qel::test::fakeCore;
namespace ui = qel::ui;

// Stands in for the save dialog: it records each request and returns the prepared answer at once.
// An empty answer means that the user cancelled.
class SavePrompt final : public qel::host::PromptPort {
public:
    std::optional<std::string> saveFile(const qel::host::FileDialogRequest& request) override {
        asked.push_back(request);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<qel::host::FileDialogRequest> asked;
};

using qel::test::fileContents;

// Each test gets a main window, a four-line source file, a recorder that answers message boxes and
// a prompt that answers file dialogs. Recorder and prompt are installed globally, so they have to
// be in place before a window can ask anything.
class SrcViewEditTest : public qel::host::test::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        qel::host::test::ensureQApplication();
        qel::test::resetFakeCore();
        ui::installUiServices(ui_);
        vqbApp().SetPromptPort(prompt_);
        path_ = folder_.path() / "scene.c";
        std::ofstream(path_) << "int counter;\nvoid tick(void) {\n  counter++;\n}\n";
        fakeCore().fullPath = path_.string();
        main_ = std::make_unique<qel::host::CMainFrame>();
        // The edit pane takes its number of editing windows from the fake core, the same counter
        // that the views change when edit mode goes on or off.
        main_->setEditCount([] { return fakeCore().editing; });
        main_->resize(800, 500);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    void TearDown() override {
        // The main window goes first, together with its source windows, while the prompt and the
        // recorder they may still call are installed.
        main_.reset();
        vqbApp().SetPromptPort(nullptr);
        ui::installUiServices(nullptr);
        QtWidgetTest::TearDown();
    }

    // A source window on scene.c in the main window's area.
    std::pair<CSrcWnd*, CSrcView*> open() {
        // The area takes over the frame, and the frame the view, so the pointers returned are
        // valid only while main_ lives and the window has not been deleted.
        auto* frame = new CSrcWnd;
        main_->mdiArea()->addSubWindow(frame);
        auto* view = new CSrcView;
        view->UseCore(core_);
        // Records the core's error number instead of opening a box, so a test can compare which
        // errors were shown and in which order.
        view->SetErrorDisplay([this] { errorsShown_.push_back(fakeCore().errorId); });
        frame->SetView(view);
        frame->resize(500, 300);
        frame->show();
        EXPECT_EQ(view->ChgViewSource("scene.c", 1), 1);
        return {frame, view};
    }

    std::size_t boxes() const { return ui_->callsOf(ui::UiCall::Kind::MessageBox).size(); }
    QString editPane() const { return main_->paneLabel(qel::host::kEditPane)->text(); }

    std::vector<std::uint32_t> errorsShown_;
    std::shared_ptr<ui::RecordingUiServices> ui_ = std::make_shared<ui::RecordingUiServices>();
    std::shared_ptr<SavePrompt> prompt_ = std::make_shared<SavePrompt>();
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    std::filesystem::path path_;
    std::unique_ptr<qel::host::CMainFrame> main_;
};

TEST_F(SrcViewEditTest, TypingMarksTheTitleOnceAndSavingClearsIt) {
    auto [frame, view] = open();
    view->OnOptionEditOnoff();
    ASSERT_EQ(view->IsEditMode(), 1);
    EXPECT_EQ(fakeCore().editing, 1);
    EXPECT_EQ(frame->windowTitle(), "Source Window [scene.c]");
    SourceEditCtrl* edit = view->EditCtrl();
    edit->setFocus();
    // Two characters are typed, yet the title below carries a single star: the mark is set on the
    // first change and not added again.
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(frame->windowTitle(), "Source Window [scene.c] *");
    EXPECT_TRUE(editPane().startsWith("EDIT: (     1,"));
    qel::host::test::saveScreenshot(*frame, "source-view-edit-frame.png");
    view->OnCommand(cmd::kEditSave);
    EXPECT_EQ(frame->windowTitle(), "Source Window [scene.c]");
    // The caret starts at the beginning of the file, so the typed text stands before the first
    // line and the rest is unchanged.
    EXPECT_EQ(fileContents(path_), "abint counter;\nvoid tick(void) {\n  counter++;\n}\n");
    // Off after saving asks nothing and shows the file again.
    view->OnOptionEditOnoff();
    EXPECT_EQ(view->IsEditMode(), 0);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(fakeCore().editing, 0);
    // The view's model has read the file again after edit mode, so it shows the saved text and not
    // the one from opening.
    EXPECT_EQ(view->Model().file().GetLine(1), "abint counter;");
}

TEST_F(SrcViewEditTest, CancelKeepsTheEditsAndNoDiscardsThem) {
    auto [frame, view] = open();
    view->OnOptionEditOnoff();
    QTest::keyClicks(view->EditCtrl(), "x");
    // Answers are queued before the call that asks, because the message box returns at once with
    // the next one.
    ui_->queueAnswer(ui::Answer::Cancel);
    view->OnOptionEditOnoff();
    // Cancel stops the switch as a whole: edit mode stays on and the typed text is still there for
    // the second question.
    ASSERT_EQ(view->IsEditMode(), 1);
    EXPECT_TRUE(view->EditCtrl()->toPlainText().startsWith("x"));
    ui_->queueAnswer(ui::Answer::No);
    view->OnOptionEditOnoff();
    EXPECT_EQ(view->IsEditMode(), 0);
    // The typed x never reached the disk, so the file still starts with its old text.
    EXPECT_EQ(fileContents(path_).substr(0, 3), "int");
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).back().text,
              "\"" + path_.string() + "\" has changed. Do you want to save it?");
}

TEST_F(SrcViewEditTest, AReadOnlyFileAsksWhereAndSaveAsMovesTheWindowToTheNewFile) {
    auto [frame, view] = open();
    view->OnOptionEditOnoff();
    QTest::keyClicks(view->EditCtrl(), "y");
    ::chmod(path_.c_str(), 0444);
    // With no answer the prompt counts as cancelled, and the save reports 0 after asking exactly
    // once.
    prompt_->answer.reset();
    EXPECT_EQ(view->EditSave(path_.c_str()), 0);
    ASSERT_EQ(prompt_->asked.size(), 1u);
    EXPECT_EQ(prompt_->asked[0].title, "Edit Save");
    EXPECT_EQ(prompt_->asked[0].filter, "All Files (*.*)|*.*||");
    const auto copy = folder_.path() / "copy.c";
    prompt_->answer = copy.string();
    // Save As writes the edited text to the new file and moves title and path over to it, while
    // the window stays in edit mode.
    view->OnCommand(cmd::kEditSaveAs);
    EXPECT_EQ(fileContents(copy).substr(0, 4), "yint");
    EXPECT_EQ(frame->windowTitle(), "Source Window [copy.c]");
    EXPECT_EQ(view->GetDispFilePath(), copy.string());
    EXPECT_EQ(view->IsEditMode(), 1);
    ::chmod(path_.c_str(), 0644);
}

TEST_F(SrcViewEditTest, AFileAnotherProcessLocksForWritingCannotBeEdited) {
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The lock has to be held by a second process, as it would be in use. The two pipes keep the
    // order: ready says that the lock is held, release lets the child end.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path_.c_str(), O_RDWR);
        // The zeroed struct matters: a length of 0 locks to the end of the file, and a lock on an
        // open file description requires l_pid to be 0.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const int locked = ::fcntl(fd, F_OFD_SETLK, &lock);
        char c = locked == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    // Blocks until the child has tried its lock, so the attempt to edit below cannot come too
    // early.
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // The lock hinders editing only; opening the file for viewing still works.
    auto [frame, view] = open();
    view->OnOptionEditOnoff();
    EXPECT_EQ(view->IsEditMode(), 0);
    EXPECT_EQ(errorsShown_, std::vector<std::uint32_t>{605});
    (void)!::write(release[1], "x", 1);
    // The lock goes when the child ends and its descriptor closes, so the second attempt must not
    // start before that. The limit keeps a stuck child from hanging the test.
    const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
    EXPECT_TRUE(end.ended) << end.said;
    view->OnOptionEditOnoff();
    EXPECT_EQ(view->IsEditMode(), 1);
    // Our read lock now keeps others from writing.
    EXPECT_FALSE(qel::srcwin::FileAccess::IsAlreadyOpenFile(path_.string()));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(SrcViewEditTest, TwoWindowsEditingShowTheirCountWhenNeitherHasTheFocus) {
    auto [frame1, view1] = open();
    auto [frame2, view2] = open();
    view1->OnOptionEditOnoff();
    view2->OnOptionEditOnoff();
    ASSERT_EQ(fakeCore().editing, 2);
    // Reports the loss of the caret for the second window. With no caret position to show, the
    // pane falls back to the number of windows in edit mode.
    view2->DispCaret_StatusBar(0);
    EXPECT_EQ(editPane(), "EDIT: 2");
}

TEST_F(SrcViewEditTest, AFailedSaveAtClosingKeepsTheWindowAndItsEdits) {
    auto [frame, view] = open();
    view->OnOptionEditOnoff();
    QTest::keyClicks(view->EditCtrl(), "z");
    // The folder is gone: the save cannot create its file.
    const auto moved = folder_.path() / "moved";
    std::filesystem::create_directory(moved);
    const auto inside = moved / "scene.c";
    std::filesystem::copy_file(path_, inside);
    fakeCore().fullPath = inside.string();
    // The first edit is given up here, so the view can be turned to the copy in the folder that
    // will vanish.
    ui_->queueAnswer(ui::Answer::No);
    view->OnOptionEditOnoff();
    // The fake core resolves the name through fullPath, so the same name now opens the copy.
    ASSERT_EQ(view->ChgViewSource("scene.c", 1), 1);
    view->OnOptionEditOnoff();
    QTest::keyClicks(view->EditCtrl(), "z");
    // Removed only after typing, so there is a change to save and no folder left to save it in.
    std::filesystem::remove_all(moved);
    // The main window's closing asks, saves at once, and stops.
    const auto changed = qel::srcwin::ChangedSources();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].file, inside.string());
    // The save function returns false and shows error 604, which tells the main window to stop
    // closing.
    EXPECT_FALSE(changed[0].save());
    EXPECT_EQ(errorsShown_, std::vector<std::uint32_t>{604});
    // The window's own closing likewise.
    ui_->queueAnswer(ui::Answer::Yes);
    // The user asked for saving and it failed, so the close is refused. Edit mode and the star in
    // the title show that the text is still held.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(view->IsEditMode(), 1);
    EXPECT_TRUE(frame->windowTitle().endsWith(" *"));
    // No lets it go.
    ui_->queueAnswer(ui::Answer::No);
    EXPECT_TRUE(frame->close());
}

// Find reaches a program or source window from its Option menu and by
// Ctrl+F, in view mode and in edit mode; it is offered in source mode only.
TEST_F(SrcViewEditTest, FindIsOfferedByTheMenuAndByCtrlF) {
    auto [frame, view] = open();
    // The menu's actions belong to no single window, so the source window is made the active one
    // before Find is triggered.
    main_->mdiArea()->setActiveSubWindow(frame);
    QAction* find = nullptr;
    // The first entry of the window menu is the Option popup, and Find sits one level deeper in
    // its Edit popup. It is found by the command number in the action's data.
    for (QAction* popup : CSrcWnd::WindowMenu()->actions().value(0)->menu()->actions()) {
        if (!popup->menu() || popup->text() != "&Edit") continue;
        for (QAction* item : popup->menu()->actions())
            if (item->data().toUInt() == cmd::kFind) find = item;
    }
    ASSERT_NE(find, nullptr) << "Option > Edit holds Find";
    EXPECT_EQ(find->text(), "&Find...\tCtrl+F");
    EXPECT_TRUE(view->OnUpdateCommand(cmd::kFind).enabled);

    // The selected word is the text to find.
    auto& model = view->Model();
    // Columns count from 0, so 4 and 7 cut "counter" out of "int counter;".
    model.selectionLine = 1;
    model.selectionColumn = 4;
    model.selectionLength = 7;
    // The dialog deletes itself later, through a posted event. No event loop runs here, so that
    // event is sent by hand, and the view has to have forgotten the dialog before the next one is
    // opened. The view is captured by an initializer because structured bindings cannot be
    // captured by name in C++17.
    const auto closeFind = [view = view] {
        view->FindDialog()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(view->FindDialog(), nullptr);
    };
    find->trigger();
    ASSERT_NE(view->FindDialog(), nullptr);
    EXPECT_EQ(view->FindDialog()->GetFindString(), "counter");
    qel::host::test::saveScreenshot(*view->FindDialog(), "source-view-find.png");
    closeFind();

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(view->FindDialog(), nullptr) << "Ctrl+F in view mode";
    closeFind();

    view->OnOptionEditOnoff();
    ASSERT_EQ(view->IsEditMode(), 1);
    view->EditCtrl()->setFocus();
    QTest::keyClick(view->EditCtrl(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(view->FindDialog(), nullptr) << "Ctrl+F in edit mode";
    closeFind();
    // Nothing was typed, so leaving edit mode asks no question and needs no queued answer.
    view->OnOptionEditOnoff();

    auto& core = fakeCore();
    // The core had no code so far. Disassembly needs an object, its instruction lengths and a
    // program counter inside it before the mode can be changed.
    core.objects = {{"tick", 0x100, 0x10F}};
    core.lineToAddr = {{3, 0x100}};
    core.addrToLine = {{0x100, 3}};
    for (std::uint32_t a = 0x100; a < 0x110; a += 4) core.instructionLength[a] = 4;
    core.pc = 0x100;
    view->SetDispMode(qel::srcwin::kDisasmMode);
    ASSERT_EQ(view->Model().displayMode(), qel::srcwin::kDisasmMode);
    EXPECT_FALSE(view->OnUpdateCommand(cmd::kFind).enabled);
    view->setFocus();
    // The key is sent to the view directly, so it has to check the mode itself and not rely on the
    // disabled menu item.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->FindDialog(), nullptr) << "nothing to find in disassembly";
}

}  // namespace
