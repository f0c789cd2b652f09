// The ASM watch window against qelvarsim: a gcc-built program downloaded,
// entries added through the dialogs, the values read at a stop, written by
// Set, sampled from the RAM monitor while the program runs, and kept in the
// program's automatic watch-point file.
#include "tests/host/datawin/answer_next.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/asmwatch/asm_watch_point_file.h"
#include "host/datawin/asmwatch/watch_view.h"
#include "host/datawin/dialogs/add_watch_dlg.h"
#include "host/datawin/dialogs/bit_add_watch_dlg.h"
#include "host/datawin/dialogs/set_watch_dlg.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/download/load_file.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/mainframe/main_frame.h"

#include "core/api/in1.h"
#include "core/api/load.h"
#include "platform/settings/private_profile.h"
#include "tests/support/file_contents.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace qel::host::test {
namespace {

using qel::test::framesSent;
using qel::test::resetFramesSent;

// Runs the ASM watch window against a simulated target with a real program loaded. The fixture
// builds the program, points the application at its own settings file, connects, downloads and
// looks up the address of counter, in that order, since each step needs the ones before it. The
// tests then drive the view by dialogs, commands and numbered updates, and check the rows, the
// target's memory, the traffic and the watch-point files. The application object is shared between
// tests, so a test that changes its settings file, program folder or prompt port puts it back.
class AsmWatchWindowTest : public ProgramTargetTest {
protected:
    void SetUp() override {
        ProgramTargetTest::SetUp();
        // A skip in the base set-up returns from that function alone, so this one has to check for
        // it before it uses the target.
        if (IsSkipped()) return;
        coreFunctions().EXP_Init();
        const auto built = buildDuloProgram(folder_.path() / "dulo");
        if (!built) FAIL() << "gcc -m32 is not usable here";
        elf_ = built->string();
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nFMT=3\nOMF=15\n";
        vqbApp().SetProfileFile(profile_);
        ASSERT_TRUE(connect({}));
        ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);
        ASSERT_EQ(Utility::LoadFile(elf_.c_str(), 4), 1);
        // The symbol is known only after the download above has read the program's symbols.
        ASSERT_EQ(LOAD_SymToVal(1, "counter", &counter_), 1);
    }
    void TearDown() override {
        // Taken back so that a later test does not work with a settings file in this test's
        // folder.
        vqbApp().SetProfileFile({});
        ProgramTargetTest::TearDown();
    }
    std::string cwp() const { return (folder_.path() / "dulo" / "prog.cwp").string(); }

    std::string elf_;
    std::filesystem::path profile_;
    std::uint32_t counter_ = 0;
};

// Kept neither beside the program nor in a folder of the settings, the
// automatic file goes beside the settings; one an earlier version left in
// the program's folder is copied there first and stays as it was.
TEST_P(AsmWatchWindowTest, WithoutAFolderTheAutomaticFileGoesBesideTheSettings) {
    const auto program = folder_.path() / "bin";
    std::filesystem::create_directories(program);
    const std::string kept = "[WatchPoint]\nCount=0\n";
    std::ofstream(program / "prog.cwp") << kept;
    // Taken before the view exists, so the comparison at the end covers everything the view may do
    // in the program's folder.
    const auto shipped = qel::test::folderContents(program);
    const auto previous = vqbApp().ProgramFolder();
    vqbApp().SetProgramFolder(program);
    // With 0 the file is not kept beside the loaded program, and no save folder is set either,
    // which leaves the folder of the settings file.
    settings::PrivateProfile(profile_).putInt("Other", "SaveWpWithAbs", 0);
    CWatchView view;
    EXPECT_EQ(view.Model().GetWatchPointPath(), (folder_.path() / "prog.cwp").string());
    EXPECT_EQ(qel::test::fileContents(folder_.path() / "prog.cwp"), kept);
    // The checks above are EXPECTs, which do not leave the test, so this line is reached even
    // after a failure.
    vqbApp().SetProgramFolder(previous);
    EXPECT_EQ(qel::test::folderContents(program), shipped);
}

TEST_P(AsmWatchWindowTest, WatchesTheProgramsVariablesFromStopToStop) {
    auto view = std::make_unique<CWatchView>();
    std::uint32_t now = 0;
    // The view reads the time from this variable, so sampling depends on the test and not on how
    // fast the machine runs.
    view->SetClock([&now] { return now; });
    view->resize(620, 240);
    view->show();
    view->OnInitialUpdate();
    AsmWatchModel& model = view->Model();
    EXPECT_EQ(model.entryCount(), 0);
    EXPECT_EQ(model.defaultSamplingPeriod(), 1000);
    EXPECT_EQ(model.GetWatchPointPath(), cwp());

    // The answer is set up before the command, because run returns only after the dialog has
    // closed, and the entry is checked straight after it.
    answerNext<CAddWatchDlg>([](CAddWatchDlg& dialog) {
        dialog.AddressBox()->setEditText("counter");
        dialog.SizeBox()->setCurrentIndex(dialog.SizeBox()->findText("Word"));
    });
    model.run(asm_watch_command::kAdd);
    ASSERT_EQ(model.entryCount(), 1);
    // A Word in hex is filled up to four digits, so the value 5 reads 0005.
    EXPECT_EQ(model.row(0).point.valueText, "0005");

    ASSERT_EQ(LOAD_StorBit("ready_flag", 0, counter_), 1);
    // A new entry goes in at the cursor row. Moving down past the last entry puts the next one at
    // the end, so the rows keep the order in which they are added here.
    model.key(AsmWatchModel::Key::Down);
    answerNext<CBitAddWatchDlg>([](CBitAddWatchDlg& dialog) { dialog.SymbolBox()->setEditText("ready_flag"); });
    model.run(asm_watch_command::kBitAdd);
    model.key(AsmWatchModel::Key::Down);
    answerNext<CBitAddWatchDlg>([](CBitAddWatchDlg& dialog) {
        // Calling the focus handler chooses the entry by address; the BITADDR line in the saved
        // file below shows that it took effect.
        dialog.OnSetfocusComboAddress();
        dialog.AddressBox()->setEditText("counter");
        dialog.BitEdit()->setText("2");
    });
    model.run(asm_watch_command::kBitAdd);
    ASSERT_EQ(model.entryCount(), 3);
    EXPECT_EQ(model.row(1).point.valueText, "1");  // 5: bit 0
    EXPECT_EQ(model.row(2).point.valueText, "1");  // 5: bit 2

    // A stop reads each visible entry once.
    // From the call straight into the subroutine's break point.
    ASSERT_EQ(IN1_Set_BP(kDuloSub), 1);
    ASSERT_EQ(IN1_Gb_exe(kDuloMain + 16), 1);
    ASSERT_TRUE(waitStopped());
    // Reset after the stop, so that the traffic of running and stopping is not counted. The three
    // frames are then one for each of the three rows.
    resetFramesSent();
    view->OnUpdate(nullptr, 1002, nullptr);
    EXPECT_EQ(framesSent(), 3u);

    // Set writes the unit, read back from the target.
    model.scrollVertical(AsmWatchModel::Scroll::Top);
    answerNext<CSetWatchDlg>([](CSetWatchDlg& dialog) { dialog.DataEdit()->setText("1234"); });
    model.run(asm_watch_command::kSet);
    EXPECT_EQ(peek(counter_, 2), (std::vector<std::uint8_t>{0x34, 0x12}));
    EXPECT_EQ(model.row(0).point.valueText, "1234");
    view->grab().save(QString::fromStdString(artifact("asm-watch.png").string()));

    // The program's automatic file keeps the entries over a reload.
    view->OnUpdate(nullptr, 1034, nullptr);
    const settings::PrivateProfile saved(cwp());
    // Rows are saved from the last to the first, so the top row, counter, has the highest number,
    // wp002.
    EXPECT_EQ(saved.getString("WatchPoint", "wp002"), "MEM WORD_ HEX counter");
    EXPECT_EQ(saved.getString("WatchPoint", "wp001"), "BIT BITSYM_ ready_flag");
    EXPECT_EQ(saved.getString("WatchPoint", "wp000"), "BIT BITADDR 2 ++++ counter ---- BYTE_");
    // Added after the save, so the reload at 1010 must drop it again and leave three entries.
    model.InsertMemWatch("table", WatchSizeCode::Byte, WatchRadix::Hex);
    view->OnUpdate(nullptr, 1010, nullptr);
    ASSERT_EQ(model.entryCount(), 3);
    EXPECT_EQ(model.row(0).point.expressionText, "counter");

    // Closing saves again.
    model.scrollVertical(AsmWatchModel::Scroll::Bottom);
    model.InsertMemWatch("table", WatchSizeCode::Byte, WatchRadix::Dec);
    view.reset();
    EXPECT_EQ(settings::PrivateProfile(cwp()).getString("WatchPoint", "wp000"), "MEM BYTE_ DEC table");
}

TEST_P(AsmWatchWindowTest, WhileRunningOnlyMonitoredValuesAreSampled) {
    auto view = std::make_unique<CWatchView>();
    std::uint32_t now = 0;
    view->SetClock([&now] { return now; });
    view->resize(620, 240);
    view->show();
    AsmWatchModel& model = view->Model();
    // 16 KB on: beyond the monitor's 1 KB area.
    model.InsertMemWatch("counter+4000", WatchSizeCode::Byte, WatchRadix::Hex);
    // Inserted at the cursor row, this entry becomes row 0 and pushes the one outside the
    // monitored area to row 1. Numbers in expressions are hex: 4000 is 16384 bytes, or 16 KB.
    model.InsertMemWatch("counter", WatchSizeCode::Word, WatchRadix::Dec);
    // The start is rounded down to a multiple of 16, so counter lies at most 15 bytes into the
    // area and both of its bytes are covered.
    ASSERT_EQ(IN1_Set_rram_area(counter_ & ~0xFu), 1);
    view->OnUpdate(nullptr, 1026, nullptr);

    ASSERT_EQ(IN1_Put_PC(kDuloMain), 1);
    ASSERT_EQ(IN1_Go_exe(kDuloMain), 1);
    view->OnUpdate(nullptr, 1001, nullptr);
    std::vector<QList<int>> sampled;
    QObject::connect(view.get(), &CWatchView::DataCellsSampled, [&](const QList<int>& rows) { sampled.push_back(rows); });
    // The default period is 1000 ms. At 999 an update must not sample yet, and at 1000 it must,
    // which pins the limit to the millisecond.
    now = 999;
    view->OnUpdate(nullptr, 1204, nullptr);
    EXPECT_TRUE(sampled.empty());
    now = 1000;
    view->OnUpdate(nullptr, 1204, nullptr);
    // Only the monitored row's Data cell.
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_EQ(sampled[0], QList<int>{0});
    ASSERT_TRUE(model.row(0).value.fromMonitor);
    // Decimal values are shown without leading zeros, unlike the hex 0005 of the same variable.
    EXPECT_EQ(model.row(0).point.valueText, "5");
    const auto colours = model.dataColours(0);
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->background, 0xFFFFFFu);  // NONE: the monitor here reports no access
    view->grab().save(QString::fromStdString(artifact("asm-watch-running.png").string()));
    ASSERT_EQ(IN1_Stop_exe(), 1);
    ASSERT_TRUE(waitStopped());
}

// The file to save to is asked through the prompt port, as every file of
// the data windows is: recording and automation answer it.
TEST_P(AsmWatchWindowTest, SaveAsksThePromptPortForTheFile) {
    class SavePrompt final : public PromptPort {
    public:
        // Keeps each request for the checks below and returns the answer set at that moment. An
        // empty answer acts as a cancelled dialog.
        std::optional<std::string> saveFile(const FileDialogRequest& request) override {
            asked.push_back(request);
            return answer;
        }
        std::vector<FileDialogRequest> asked;
        std::optional<std::string> answer;
    };
    auto prompt = std::make_shared<SavePrompt>();
    vqbApp().SetPromptPort(prompt);
    CMainFrame main;
    auto view = std::make_unique<CWatchView>();
    AsmWatchModel& model = view->Model();
    model.InsertMemWatch("counter", WatchSizeCode::Word, WatchRadix::Hex);
    // The name is given without an extension on purpose: the save must add .wpt and leave no file
    // under the bare name.
    const std::filesystem::path chosen = folder_.path() / "points";
    prompt->answer = chosen.string();
    model.run(asm_watch_command::kSave);
    // The second save is cancelled. The port must still be asked, which makes two requests.
    prompt->answer.reset();
    model.run(asm_watch_command::kSave);
    // Taken out before the ASSERT below, which would leave the test at once and let the port stay
    // in the shared application.
    vqbApp().SetPromptPort(nullptr);
    ASSERT_EQ(prompt->asked.size(), 2u);
    EXPECT_EQ(prompt->asked[0].title, "Save ASM Watch Point");
    EXPECT_EQ(prompt->asked[0].filter, "ASM Watch Point Files (*.wpt)|*.wpt||");
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(settings::PrivateProfile(chosen.string() + ".wpt").getString("WatchPoint", "wp000"),
              "MEM WORD_ HEX counter");
}

// Tests written with TEST_P run only when instantiated. Here they run once, over the shared memory
// link.
INSTANTIATE_TEST_SUITE_P(Links, AsmWatchWindowTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
