// The software break window on screen over qelvarsim and a gcc-built
// program: adding by label and by line, the list's keys and buttons, the
// confirmation of Del All, View's request, files through the prompt port,
// and what a program load does to the rows.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/views/dropped_files.h"
#include "host/srcwin/sw_break_form.h"
#include "platform/ui/recording_ui_services.h"

#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <sstream>

// The message table the error display binds from the target GUI library,
// which this program stands in for: without rows, every error is shown by
// its number.
extern "C" __attribute__((visibility("default"))) const void* searchErrTable(unsigned) { return nullptr; }
// The count has to be written as well as null returned, so that a caller reading it finds 0 rows
// and not an unset number. The C linkage and default visibility keep the plain name findable from
// outside the program.
extern "C" __attribute__((visibility("default"))) const void* getVqbErrTable(unsigned* count) {
    if (count) *count = 0;
    return nullptr;
}

namespace qel::host::test {
namespace {

namespace b = break_button;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kBreakWindowScene = R"(int counter;
void tick(void) {
    counter++;
}
int main(void) {
    tick();
    return counter;
}
)";

// Files the test names in answer to the window's file dialogs.
class AnsweringPrompt final : public PromptPort {
public:
    // The answer is handed out once and taken away, so a dialog the test did not prepare gets
    // nullopt, and an old answer cannot serve a second one. The title is noted in either case.
    std::optional<std::string> openFile(const FileDialogRequest& request) override {
        titles.push_back(request.title);
        return std::exchange(answer, std::nullopt);
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        titles.push_back(request.title);
        return std::exchange(answer, std::nullopt);
    }
    // One answer serves both open and save, so it has to be set just before the press that asks
    // for it.
    std::optional<std::string> answer;
    std::vector<std::string> titles;
};

class SwBreakWindowTest : public ProgramTargetTest {
protected:
    // The recording services and the prompt are installed for the whole program, not for one
    // window, so they must be in place before open() and taken out again in TearDown.
    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (IsSkipped()) return;
        coreFunctions().EXP_Init();
        vqbApp().SetModules(self_, self_, nullptr, nullptr);
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        prompt_ = std::make_shared<AnsweringPrompt>();
        vqbApp().SetPromptPort(prompt_);
    }
    // The window goes first, while the services and the prompt it may use are still installed.
    // GoogleTest runs this after a skipped SetUp too, when frame_ is still null, and reset()
    // accepts that.
    void TearDown() override {
        frame_.reset();
        vqbApp().SetPromptPort(nullptr);
        ui::installUiServices(nullptr);
        ProgramTargetTest::TearDown();
    }

    // Breaks already set on the target appear as rows once this returns, so a test that starts
    // with breaks sets them before the call. The view is given to the frame before its initial
    // update.
    void open() {
        frame_ = std::make_unique<CSWBreakFormWnd>();
        view_ = new CSWBreakFormView;
        frame_->SetView(view_);
        frame_->resize(620, 420);
        view_->OnInitialUpdate();
        frame_->show();
    }
    // The id must belong to a push button, since the cast gives null for any other control. Qt
    // ignores click() on a disabled button, so such a press changes nothing.
    void press(int id) { qobject_cast<QPushButton*>(view_->Control(id))->click(); }
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (int row = 0; row < view_->List()->count(); ++row)
            texts.push_back(view_->List()->item(row)->text().toStdString());
        return texts;
    }
    std::uint32_t lineAddress(int line) const {
        std::uint32_t address = 0;
        EXPECT_EQ(LOAD_LineToAddr("scene.c", static_cast<std::uint32_t>(line), &address), 1);
        return address;
    }
    // 0 means no break at the address. Otherwise the value tells on from off: the tests see 256
    // for a break just added and 257 for one switched off.
    std::int32_t state(std::uint32_t address) const {
        std::int32_t value = 0;
        return IN1_Search_BP(address, &value) == 1 ? value : 0;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }

    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::shared_ptr<AnsweringPrompt> prompt_;
    std::unique_ptr<CSWBreakFormWnd> frame_;
    // Null until open() has run, so press() and rows() may only be used after it.
    CSWBreakFormView* view_ = nullptr;
};

TEST_P(SwBreakWindowTest, AddsByLabelAndLineAndAnswersTheListKeys) {
    ASSERT_TRUE(connect({}));
    if (!loadBuiltProgram({{"scene.c", kBreakWindowScene}})) FAIL() << "gcc -m32 is not usable here";
    // Starts from no breaks at all, because the tests count rows exactly.
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    open();
    EXPECT_EQ(frame_->windowTitle(), QString("Software Break Window"));
    EXPECT_TRUE(view_->AddressBox()->isEnabled());
    EXPECT_FALSE(view_->FileEdit()->isEnabled());
    EXPECT_FALSE(view_->Control(b::kDelAll)->isEnabled());

    view_->AddressBox()->setEditText("main");
    press(b::kAdd);
    std::uint32_t main = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "main", &main), 1);
    EXPECT_EQ(state(main), 256);
    // A successful Add empties the address box.
    EXPECT_TRUE(view_->AddressBox()->currentText().isEmpty());

    qobject_cast<QRadioButton*>(view_->Control(b::kFileMode))->click();
    EXPECT_FALSE(view_->AddressBox()->isEnabled());
    EXPECT_TRUE(view_->FileEdit()->isEnabled());
    view_->FileEdit()->setText("scene.c");
    view_->LineEdit()->setText("3");
    press(b::kAdd);
    // In file mode only the line is emptied after Add, and the file name stays for the next line.
    EXPECT_EQ(view_->FileEdit()->text(), QString("scene.c"));
    EXPECT_TRUE(view_->LineEdit()->text().isEmpty());
    ASSERT_EQ(rows().size(), 2u);
    char line3[64];
    // A row starts with two blanks when the break is on, where a switched-off one has a star. Then
    // come six hex digits and the line, right-aligned to five places. The path after it is the
    // full one, though only scene.c was typed.
    std::snprintf(line3, sizeof line3, "  %06X   [    3]  ", lineAddress(3));
    const std::string native = (folder_.path() / "scene.c").string();
    EXPECT_THAT(rows(), ::testing::Contains(std::string(line3) + native));
    for (const std::string& row : rows()) EXPECT_EQ(row.find('\\'), std::string::npos) << row;

    // Above the target's top address.
    qobject_cast<QRadioButton*>(view_->Control(b::kAddressMode))->click();
    view_->AddressBox()->setEditText("FFFFFFFF");
    press(b::kAdd);
    // The first message of the whole test, so the count also shows that both earlier adds went
    // through without one.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_THAT(messages()[0], HasSubstr("2200"));

    // Down with no selection takes the first row; Space switches it off.
    QListWidget* list = view_->List();
    list->setFocus();
    list->setCurrentRow(-1);
    EXPECT_FALSE(view_->Control(b::kDel)->isEnabled());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(view_->Model().selected(), 0);
    EXPECT_TRUE(view_->Control(b::kView)->isEnabled());
    const std::uint32_t first = view_->Model().rows()[0].address;
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(state(first), 257);
    EXPECT_THAT(rows()[0], StartsWith("* "));
    EXPECT_EQ(list->currentRow(), 0);
    // With two rows, a page down ends on the last one, index 1.
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(view_->Model().selected(), 1);
    // A double click switches it back on.
    const QPoint onFirst = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onFirst);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onFirst);
    EXPECT_EQ(state(first), 256);

    // View asks for the breakpoint's line.
    list->setCurrentRow(0);
    // View does not answer directly: it leaves a request that EVT_ChkFunc hands over. Only the
    // address is compared, and the selection in the list must stay.
    press(b::kView);
    std::uint16_t line = 0;
    const char* file = nullptr;
    std::uint32_t address = 0;
    EVT_ChkFunc(&line, &file, &address);
    EXPECT_EQ(address, first);
    EXPECT_EQ(list->currentRow(), 0);

    // Del on the last row selects the new last row.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(list->currentRow(), 0);
    view_->grab().save(QString::fromStdString(artifact("sw-break-window.png").string()));
}

TEST_P(SwBreakWindowTest, DelAllAsksAndFilesGoThroughThePrompt) {
    ASSERT_TRUE(connect({}));
    if (!loadBuiltProgram({{"scene.c", kBreakWindowScene}})) FAIL() << "gcc -m32 is not usable here";
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    ASSERT_EQ(IN1_Set_BP(lineAddress(3)), 1);
    ASSERT_EQ(IN1_Set_BP(lineAddress(6)), 1);
    // One break stays on and one is off, so the saved file has to show both states and loading has
    // to bring both back.
    ASSERT_EQ(IN1_Disable_BP(lineAddress(6)), 1);
    open();
    ASSERT_EQ(rows().size(), 2u);

    // Given without an extension. The file is then read under .brk, so the window has to add that
    // itself.
    const auto saved = folder_.path() / "saved";
    prompt_->answer = saved.string();
    press(1178);
    std::ifstream in(saved.string() + ".brk");
    std::stringstream text;
    text << in.rdbuf();
    char expected[160];
    std::snprintf(expected, sizeof expected, "5 E  %08X 3 ", lineAddress(3));
    EXPECT_THAT(text.str(), HasSubstr(expected));
    std::snprintf(expected, sizeof expected, "5 D  %08X 6 ", lineAddress(6));
    EXPECT_THAT(text.str(), HasSubstr(expected));

    // The answer is queued before the press because the box is answered while the click is still
    // being handled. Cancel must leave both rows.
    ui_->queueAnswer(ui::Answer::Cancel);
    press(b::kDelAll);
    ASSERT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
    const auto question = ui_->callsOf(ui::UiCall::Kind::MessageBox)[0];
    EXPECT_EQ(question.text, "Do you really delete all?");
    EXPECT_EQ(question.title, "Delete All");
    EXPECT_EQ(question.buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(rows().size(), 2u);
    ui_->queueAnswer(ui::Answer::Ok);
    press(b::kDelAll);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(view_->Control(b::kAllEnable)->isEnabled());

    prompt_->answer = saved.string() + ".brk";
    press(1179);
    // Each file dialog was asked for once, through the port and in this order.
    EXPECT_EQ(prompt_->titles, (std::vector<std::string>{"Save S/W Break Point", "Load S/W Break Point"}));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(state(lineAddress(6)), 257);

    // A dropped file is loaded too.
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    DropFilesEvent dropped({QString::fromStdString(saved.string() + ".brk")});
    // sendEvent delivers before it returns, so the rows can be read at once and the event may live
    // on the stack.
    QApplication::sendEvent(view_, &dropped);
    EXPECT_EQ(rows().size(), 2u);

    // After a program load the rows stay, switched off.
    view_->OnUpdate(nullptr, CSWBreakFormView::kProgramLoaded, nullptr);
    // The second notice makes the window take in the breaks anew. The rows must still be there and
    // still be off afterwards.
    view_->OnUpdate(nullptr, CSWBreakFormView::kBreaksChanged, nullptr);
    for (const std::string& row : rows()) EXPECT_THAT(row, StartsWith("* "));

    // Without source lines only an address can be given.
    forgetProgram();
    // The window learns that the program is gone only through this notice. File mode and the line
    // label are then disabled, and the address box stays usable.
    view_->OnUpdate(nullptr, CSWBreakFormView::kProgramLoaded, nullptr);
    EXPECT_FALSE(view_->Control(b::kFileMode)->isEnabled());
    EXPECT_FALSE(view_->Control(b::kLineLabel)->isEnabled());
    EXPECT_TRUE(view_->AddressBox()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Links, SwBreakWindowTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
