// The panels' files in the window: the add-in loader's path to the entry
// points, Load and Save through the host's prompts, a save that fails, a
// load that cannot open, the automatic file kept aside when it did not read
// to its end, and the RAM monitor's two commands.
#include "tests/host/frame/frame_target_fixture.h"

#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/guiio_exports.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/view/gin_view.h"
#include "addins/guiio/view/gout_view.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/vqb_core_wnd.h"

#include "core/api/in1.h"
#include "tests/support/file_contents.h"
#include "tests/support/fifo_trap.h"
#include "tests/support/file_write_limits.h"
#include "tests/support/screenshot.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDialog>
#include <QPointer>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace qel::host::test {
namespace {

using namespace qel::guiio;

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AnsweringPrompt final : public PromptPort {
public:
    std::optional<std::string> open;
    std::optional<std::string> save;
    std::vector<FileDialogRequest> asked;
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        asked.push_back(request);
        return open;
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        asked.push_back(request);
        return save;
    }
};

class GuiPanelFilesTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(folder_.path() / "qelvar.ini") << "[Other]\nDefaultSavePath=" << folder_.path().string() << "\n";
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        resetCoreBinding();
        panelPorts().showError = [this](std::int32_t number, const std::string& text) {
            shown_.push_back(std::to_string(number) + (text.empty() ? "" : " " + text));
            return 0;
        };
        panelPorts().beep = [this] { shown_.push_back("beep"); };
        prompt_ = std::make_shared<AnsweringPrompt>();
        vqbApp().SetPromptPort(prompt_);
        ASSERT_TRUE(connect({}));
        main_ = std::make_unique<CMainFrame>();
        main_->resize(900, 600);
        main_->show();
    }
    void TearDown() override {
        main_.reset();
        if (previousProgramFolder_) vqbApp().SetProgramFolder(*previousProgramFolder_);
        vqbApp().SetPromptPort(nullptr);
        restoreHostPorts();
        resetCoreBinding();
        FrameTargetTest::TearDown();
    }
    // A definition file whose two add-in windows are the panels.
    void useDefinitionFile() {
        const auto definition = folder_.path() / "board.def";
        std::ofstream out(definition);
        out << "[GENERAL]\nWindowCount=2\n";
        const char* kinds[] = {"Input", "Output"};
        for (int i = 0; i < 2; ++i) {
            out << "[Window" << i << "]\nTitle=GUI " << kinds[i] << " Window\nID=" << 41900 + i
                << "\nModule=" QEL_GUIIO_LIBRARY "\nInitialize=InitializeGui" << kinds[i]
                << "Window\nCreate=CreateGui" << kinds[i] << "Window\nIsEnableToOpen=IsEnableToOpenGui" << kinds[i]
                << "Window\nGetOptionMenuID=GetOptionMenuIDGui" << kinds[i] << "Window\n";
        }
        vqbApp().SetDefFilename(definition.string());
    }

    // The program's folder, of this test's own, holding the panel file an
    // earlier version left there; the file's folder.
    std::filesystem::path useProgramFolderWith(const std::string& name, const std::string& text) {
        const auto program = folder_.path() / "bin";
        std::filesystem::create_directories(program);
        std::ofstream(program / name) << text;
        previousProgramFolder_ = vqbApp().ProgramFolder();
        vqbApp().SetProgramFolder(program);
        return program;
    }

    // The input panel's window, made through the library's entry points;
    // null when it could not be made.
    static CGinView* openInputPanel() {
        if (InitializeGuiInputWindow() != 1 || CreateGuiInputWindow(41900) != 1) return nullptr;
        return CGinView::Current();
    }

    std::vector<std::string> shown_;
    std::optional<std::filesystem::path> previousProgramFolder_;
    std::shared_ptr<AnsweringPrompt> prompt_;
    std::unique_ptr<CMainFrame> main_;
};

TEST_P(GuiPanelFilesTest, TheAddInLoaderOpensEachPanelOnce) {
    main_.reset();
    useDefinitionFile();
    main_ = std::make_unique<CMainFrame>();
    main_->show();
    ASSERT_EQ(main_->addIns().entries().size(), 2u);
    EXPECT_TRUE(main_->router().enabled(41900));
    EXPECT_EQ(main_->router().enabled(41901), IN1_Get_service_info(277) != 0);
    ASSERT_TRUE(main_->router().run(41900));
    ASSERT_TRUE(main_->router().run(41900));
    ASSERT_EQ(main_->mdiArea()->subWindowList().size(), 1);
    auto* frame = qobject_cast<CVqbCoreWnd*>(main_->mdiArea()->subWindowList().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWinID(), 41900);
    EXPECT_EQ(frame->windowTitle(), QString("GUI Input Window"));
}

TEST_P(GuiPanelFilesTest, LoadAndSaveGoThroughThePromptsAndAFailureKeepsWhatWasThere) {
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    ASSERT_EQ(CreateGuiInputWindow(41900), 1);
    CGinView* view = CGinView::Current();
    ASSERT_NE(view, nullptr);
    const auto panel = folder_.path() / "panel.btn";
    std::ofstream(panel) << "GIF01 10 60 10 40 3 4 Stop\nGIF01 70 120 10 40 4 5 Motor 8 FixedSys 0 14 400 0 11 0 12632256\n";

    prompt_->open = panel.string();
    view->OnCommand(cmd::kLoad);
    ASSERT_EQ(prompt_->asked.size(), 1u);
    EXPECT_EQ(prompt_->asked[0].title, "Load GUI Input Files");
    EXPECT_EQ(prompt_->asked[0].filter, "Button Files (*.btn)|*.btn|All Files (*.*)|*.*||");
    // A name typed without one gets it, so the Load filter shows the file.
    EXPECT_EQ(prompt_->asked[0].defaultExtension, "btn");
    ASSERT_EQ(view->Model().items().size(), 2u);
    EXPECT_EQ(view->CurrentPath(), panel.string());

    // A file that cannot be opened leaves the panel as it was.
    prompt_->open = (folder_.path() / "missing.btn").string();
    view->OnCommand(cmd::kLoad);
    EXPECT_EQ(view->Model().items().size(), 2u);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "10600 " + *prompt_->open);

    // Of the files dropped on the panel the first is loaded.
    const auto other = folder_.path() / "other.btn";
    std::ofstream(other) << "GIF01 10 60 10 40 3 5 Other\n";
    shown_.clear();
    DropFilesEvent dropped({QString::fromStdString(other.string()), QString::fromStdString(panel.string())});
    QApplication::sendEvent(view, &dropped);
    ASSERT_EQ(view->Model().items().size(), 1u);
    EXPECT_EQ(view->Model().items()[0].button.name, "Other");
    ASSERT_TRUE(view->LoadFile(panel.string()));

    const auto copy = folder_.path() / "copy.btn";
    prompt_->save = copy.string();
    view->OnCommand(cmd::kSave);
    EXPECT_EQ(prompt_->asked.back().title, "Save GUI Input Files");
    EXPECT_EQ(prompt_->asked.back().defaultExtension, "btn");
    EXPECT_EQ(contents(copy), contents(panel));

    // A save that cannot be made says so with the path; nothing else changes.
    shown_.clear();
    const auto nowhere = folder_.path() / "no-such-folder" / "p.btn";
    EXPECT_FALSE(view->SaveFile(nowhere.string()));
    EXPECT_EQ(shown_, (std::vector<std::string>{"10600 " + nowhere.string() + ": No such file or directory"}));
    shown_.clear();
    EXPECT_FALSE(view->SaveFile("/dev/full"));
    EXPECT_EQ(shown_, (std::vector<std::string>{"10600 /dev/full: No space left on device"}));
    EXPECT_TRUE(view->CurrentPath().empty());

    // A writable file in a folder the user may not write is written where it is.
    namespace fs = std::filesystem;
    fs::permissions(folder_.path(), qel::test::kOpenFolder);
    const auto locked = folder_.path() / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "old.btn") << "GIF01 10 60 10 40 3 3 Old\n";
    fs::permissions(locked / "old.btn", qel::test::kWritableFile);
    fs::permissions(locked, qel::test::kReadOnlyFolder);
    shown_.clear();
    {
        const qel::test::PermissionsApply unprivileged;
        ASSERT_TRUE(unprivileged);
        EXPECT_TRUE(view->SaveFile((locked / "old.btn").string()));
    }
    EXPECT_EQ(shown_, std::vector<std::string>{});
    EXPECT_EQ(contents(locked / "old.btn"), contents(panel));
    fs::permissions(locked, fs::perms::owner_all);
    fs::permissions(folder_.path(), fs::perms::owner_all);
}

// A FIFO, a folder or a device named as the panel's file is refused at once
// with the file's error, the panel as it was: a FIFO would otherwise hold
// the desktop in open() until some other program wrote to it.
TEST_P(GuiPanelFilesTest, APipeAFolderOrADeviceIsRefusedAtOnceAndThePanelKept) {
    CGinView* view = openInputPanel();
    ASSERT_NE(view, nullptr);
    const auto panel = folder_.path() / "one.btn";
    std::ofstream(panel) << "GIF01 10 60 10 40 3 4 Stop\n";
    ASSERT_TRUE(view->LoadFile(panel.string()));
    qel::test::FifoTrap fifo(folder_.path() / "pipe.btn");
    ASSERT_TRUE(fifo);
    const auto folder = folder_.path() / "folder.btn";
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& name : {fifo.path(), folder, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(name.string());
        shown_.clear();
        prompt_->open = name.string();
        EXPECT_TRUE(fifo.returnsByItself([&] { view->OnCommand(cmd::kLoad); })) << "the load waited in open()";
        EXPECT_EQ(shown_, std::vector<std::string>{"10600 " + name.string()});
        ASSERT_EQ(view->Model().items().size(), 1u);
        EXPECT_EQ(view->CurrentPath(), panel.string());
    }
}

// The automatic file is written at closing through a link; one that cannot
// be written is passed over in silence, whether the person closes the
// panel's window or the desktop goes: no box, nothing written, the window
// gone.
TEST_P(GuiPanelFilesTest, TheAutomaticSaveAtClosingGoesThroughALinkOrFailsInSilence) {
    namespace fs = std::filesystem;
    const auto automatic = folder_.path() / "PrevGin.btn";
    const auto target = folder_.path() / "kept" / "panel.btn";
    fs::create_directory(target.parent_path());
    struct Case {
        const char* what;
        std::function<void()> prepare;
        fs::path written;  // holds the panel afterwards; empty: none
    };
    const Case cases[] = {
        {"a dangling link", [&] { fs::create_symlink(target, automatic); }, target},
        {"a folder in the file's place", [&] { fs::create_directory(automatic); }, {}},
        {"a link into a folder that is not there",
         [&] { fs::create_symlink(folder_.path() / "gone" / "panel.btn", automatic); }, {}},
    };
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    for (const bool desktopGoes : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (desktopGoes ? ", the desktop going" : ", the window closed"));
            fs::remove_all(automatic);
            fs::remove(target);
            if (!main_) {
                main_ = std::make_unique<CMainFrame>();
                main_->resize(900, 600);
                main_->show();
            }
            ASSERT_EQ(CreateGuiInputWindow(41900), 1);
            CGinView* view = CGinView::Current();
            ASSERT_NE(view, nullptr);
            const auto panel = folder_.path() / "panel.btn";
            std::ofstream(panel) << "GIF01 10 60 10 40 3 4 Stop\n";
            ASSERT_TRUE(view->LoadFile(panel.string()));
            c.prepare();
            shown_.clear();
            if (desktopGoes) {
                main_.reset();
            } else {
                QMdiSubWindow* window = main_->mdiArea()->activeSubWindow();
                ASSERT_NE(window, nullptr);
                const QPointer<CGinView> closing(view);
                window->close();
                // The closed window goes once its deferred deletion is run.
                for (int i = 0; i < 100 && closing; ++i) {
                    QApplication::processEvents();
                    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
                EXPECT_TRUE(closing.isNull()) << "the panel did not go";
                EXPECT_TRUE(main_->mdiArea()->subWindowList().isEmpty());
                fs::create_directories(QEL_TEST_ARTIFACTS);
                qel::test::saveScreenshot(*main_, QEL_TEST_ARTIFACTS "/panel-closed-unwritable-automatic-file.png");
            }
            EXPECT_EQ(shown_, std::vector<std::string>{});
            for (QWidget* top : QApplication::topLevelWidgets())
                EXPECT_FALSE(top->isVisible() && qobject_cast<QDialog*>(top)) << "a box shows";
            if (!c.written.empty()) {
                EXPECT_EQ(contents(c.written), contents(panel));
                EXPECT_TRUE(fs::is_symlink(automatic));
            } else {
                EXPECT_FALSE(fs::is_regular_file(automatic)) << "something was written";
                EXPECT_FALSE(fs::exists(folder_.path() / "gone"));
                if (fs::is_directory(automatic)) {
                    EXPECT_TRUE(fs::is_empty(automatic));
                }
            }
        }
    }
}

// The automatic file that did not read to its end: its unread lines are
// named once and written back at closing after the panel's items, and a
// copy goes aside once; a later bad file never replaces that copy.
TEST_P(GuiPanelFilesTest, AnAutomaticFileThatDidNotReadToItsEndIsKeptWhole) {
    const auto automatic = folder_.path() / "PrevGout.gof";
    const auto backup = folder_.path() / "PrevGout.gof.bak";
    const std::string item = "GOF01 10 60 10 40 0 0 \n";
    const std::string held = item + "GOF01 70 70 10 40 0 0 \nGOF01 80 120 10 40 1 0 \n";
    const std::string later = item + "GOF01 90 90 10 40 0 0 \n";
    // A line past what the reader keeps: the file is read as nothing and
    // left as it is, not written back cut.
    const std::string beyondKept = item + "GOF01 " + std::string(kMaxKeptPanelLine, '9') + "\n";
    struct Case {
        const char* what;
        std::string file;
        const char* named;
        std::size_t items = 1;
        std::vector<std::string> shown{"10800"};
    };
    const Case cases[] = {
        {"the first bad file", held, "Line 2 and the 1 after it of "},
        {"a later bad file", later, "Line 2 of "},
        {"a line longer than is kept", beyondKept, "Line 2 of ", 0, {}},
    };
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(automatic) << c.file;
        shown_.clear();
        const std::size_t before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        if (!main_) {
            main_ = std::make_unique<CMainFrame>();
            main_->show();
        }
        ASSERT_EQ(CreateGuiOutputWindow(41901), 1);
        CGoutView* view = CGoutView::Current();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Model().items().size(), c.items);
        EXPECT_EQ(shown_, c.shown);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_THAT(boxes.back().text, ::testing::HasSubstr(c.named + automatic.string()));
        EXPECT_EQ(contents(backup), held);
        main_.reset();
        EXPECT_TRUE(contents(automatic) == c.file) << "the automatic file changed";
        EXPECT_EQ(contents(backup), held);
    }
}

// Two users, each with a settings folder of their own and no save path:
// each one's panel stays beside those settings; a panel an earlier version
// left in the program's folder is what each starts from, and that folder is
// never written.
TEST_P(GuiPanelFilesTest, EachSettingsFolderKeepsItsOwnPanel) {
    namespace fs = std::filesystem;
    const fs::path program = useProgramFolderWith("PrevGin.btn", "GIF01 10 60 10 40 3 4 Kept\n");
    const auto shipped = qel::test::folderContents(program);
    struct User {
        fs::path settings;
        std::string name;
        std::string panel;
        std::size_t items;
    };
    const User users[] = {
        {folder_.path() / "ann", "Ann", "GIF01 10 60 10 40 3 3 Ann\nGIF01 70 120 10 40 3 3 Ann\n", 2},
        {folder_.path() / "bob", "Bob",
         "GIF01 10 60 50 80 3 3 Bob\nGIF01 70 120 50 80 3 3 Bob\nGIF01 130 180 50 80 3 3 Bob\n", 3},
    };
    ASSERT_EQ(InitializeGuiInputWindow(), 1);
    const auto open = [this](const User& user) -> CGinView* {
        fs::create_directories(user.settings);
        vqbApp().SetProfileFile(user.settings / "qelvar.ini");
        if (!main_) {
            main_ = std::make_unique<CMainFrame>();
            main_->resize(900, 600);
            main_->show();
        }
        return CreateGuiInputWindow(41900) == 1 ? CGinView::Current() : nullptr;
    };
    main_.reset();
    for (const User& user : users) {
        SCOPED_TRACE(user.name + "'s first panel");
        CGinView* view = open(user);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Model().items().size(), 1u);
        const fs::path panel = user.settings / "made.btn";
        std::ofstream(panel) << user.panel;
        ASSERT_TRUE(view->LoadFile(panel.string()));
        EXPECT_EQ(view->Model().items().size(), user.items);
        main_.reset();
        EXPECT_EQ(contents(user.settings / "PrevGin.btn"), user.panel);
    }
    for (const User& user : users) {
        SCOPED_TRACE(user.name + "'s panel again");
        CGinView* view = open(user);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Model().items().size(), user.items);
        QApplication::processEvents();
        ASSERT_TRUE(main_->grab().save(QString::fromStdString(artifact("gui-input-panel-" + user.name + ".png").string())));
        main_.reset();
        EXPECT_EQ(contents(user.settings / "PrevGin.btn"), user.panel);
    }
    vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
    EXPECT_EQ(qel::test::folderContents(program), shipped);
}

// A panel left in the program's folder that did not read to its end: its
// unread lines move with it into the user's file, and no copy is made
// beside it, since it is never written over.
TEST_P(GuiPanelFilesTest, APanelKeptInTheProgramFolderMovesWholeToTheUsersFolder) {
    namespace fs = std::filesystem;
    const fs::path settings = folder_.path() / "cyd";
    fs::create_directories(settings);
    const std::string kept = "GOF01 10 60 10 40 0 0 \nGOF01 70 70 10 40 0 0 \n";
    const fs::path program = useProgramFolderWith("PrevGout.gof", kept);
    const auto shipped = qel::test::folderContents(program);
    vqbApp().SetProfileFile(settings / "qelvar.ini");
    main_.reset();
    main_ = std::make_unique<CMainFrame>();
    main_->show();
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    ASSERT_EQ(CreateGuiOutputWindow(41901), 1);
    CGoutView* view = CGoutView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model().items().size(), 1u);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_THAT(boxes.back().text, ::testing::HasSubstr("Line 2 of " + (program / "PrevGout.gof").string()));
    EXPECT_THAT(boxes.back().text, ::testing::HasSubstr("They stay in the file as they are."));
    main_.reset();
    EXPECT_EQ(contents(settings / "PrevGout.gof"), kept);
    vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
    EXPECT_EQ(qel::test::folderContents(program), shipped);
}

TEST_P(GuiPanelFilesTest, TheRamMonitorAreaIsAskedUntilItIsUsable) {
    ASSERT_EQ(InitializeGuiOutputWindow(), 1);
    ASSERT_EQ(CreateGuiOutputWindow(41901), 1);
    CGoutView* view = CGoutView::Current();
    ASSERT_NE(view, nullptr);
    std::uint32_t size = 0;
    ASSERT_EQ(IN1_Get_rram_size(&size), 1);
    const auto top = std::uint32_t(IN1_Get_mcu_info(263));
    std::vector<std::string> asked;
    std::vector<std::string> answers{"zz", "FFFFFFF0", "12345"};
    panelPorts().askRamAddress = [&](QWidget*, const std::string& shownBase) -> std::optional<std::string> {
        asked.push_back(shownBase);
        if (answers.empty()) return std::nullopt;
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    view->OnRamMonitorArea();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].size(), std::size_t(IN1_Get_mcu_info(264)));  // zero-filled to the address digits
    ASSERT_EQ(shown_.size(), 3u);
    EXPECT_EQ(shown_[0], "0");  // the evaluator's error, then a beep
    EXPECT_EQ(shown_[1], "beep");
    EXPECT_EQ(shown_[2], "1401");  // above the top address
    const std::uint32_t expected = std::uint64_t(0x12340) + size - 1 > top ? top + 1 - size : 0x12340;
    EXPECT_EQ(view->AreaBase(), expected);

    panelPorts().askSamplingPeriod = [](QWidget*, std::int32_t) -> std::optional<std::int32_t> { return 500; };
    view->OnSamplingPeriod();
    EXPECT_EQ(view->SamplingPeriod(), 500);
}

INSTANTIATE_TEST_SUITE_P(Links, GuiPanelFilesTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
