// The desktop's prompt port: each kind of question asked through the
// application reaches a real Qt dialog, answered the way a person would; and
// a view's font command asks the port in force.
#include "host/frame/app/escape_answer.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_view.h"
#include "platform/system/temporary_files.h"
#include "tests/host/qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <cstring>
#include <fstream>
#include <functional>

namespace qel::host::test {
namespace {

// Runs `answer` on the modal dialog of the type once it is open.
template <typename Dialog>
void whenOpen(std::function<void(Dialog&)> answer) {
    // Call this before the question: the question blocks in the dialog's own event loop, and that
    // loop is what fires this timer.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // No modal window yet, or one of another type: keep polling.
        if (!dialog) return;
        // The timer is still emitting this signal, so it is deleted later, not here.
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start(1);
}

class PromptPortDialogsTest : public ::testing::Test {
protected:
    // The real Qt port is installed in the shared application object, so the tests go through
    // vqbApp().Prompt() as the desktop's code does. The two files must exist because the open
    // dialogs accept existing files only.
    void SetUp() override {
        ensureQApplication();
        vqbApp().SetPromptPort(std::make_shared<QtPromptPort>(nullptr));
        for (const char* name : {"a.abs", "b.abs"}) std::ofstream(folder_.path() / name) << "x";
    }
    // The application object outlives the test, so the port is taken out again.
    void TearDown() override { vqbApp().SetPromptPort(nullptr); }

    std::string path(const char* name) const { return (folder_.path() / name).string(); }

    system::TemporaryFolder folder_{"qelvar-prompt-"};
};

TEST_F(PromptPortDialogsTest, FileDialogsGiveTheChosenFiles) {
    const FileDialogRequest request{"Download", "Program|*.abs|", "*.abs", folder_.path().string()};
    PromptPort& prompt = vqbApp().Prompt();

    whenOpen<QFileDialog>([this](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.selectFile(QString::fromStdString(path("a.abs")));
        // QFileDialog's accept is protected, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.openFile(request), path("a.abs"));

    whenOpen<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        // Several names are typed the way the dialog's name field takes them, each in quotes and
        // relative to the folder shown. The port must still answer with full paths.
        dialog.selectFile(QStringLiteral("\"a.abs\" \"b.abs\""));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.openFiles(request), (std::vector<std::string>{path("a.abs"), path("b.abs")}));

    whenOpen<QFileDialog>([this](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // This file does not exist, which a save dialog allows, and no question about overwriting
        // comes up.
        dialog.selectFile(QString::fromStdString(path("new.mot")));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.saveFile(request), path("new.mot"));

    // Nothing is selected here: accepting at once gives back the folder the dialog started in.
    whenOpen<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.chooseFolder("Select Path", folder_.path().string()), folder_.path().string());

    // A cancelled dialog answers nullopt, not an empty path.
    whenOpen<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(prompt.openFile(request), std::nullopt);
}

// A name typed without an extension takes the request's default one, so
// that the file shows under the filter it was saved for; a name with one
// keeps it.
TEST_F(PromptPortDialogsTest, ASavedNameWithoutExtensionTakesTheDefaultOne) {
    FileDialogRequest request{"Save GUI Input Files", "Button Files (*.btn)|*.btn|All Files (*.*)|*.*||", "*.btn",
                              folder_.path().string()};
    // The extension is given without its dot: "p1" becomes "p1.btn", while "p2.txt" stays as typed
    // although the first filter is for *.btn.
    request.defaultExtension = "btn";
    PromptPort& prompt = vqbApp().Prompt();
    struct Case {
        const char* typed;
        const char* saved;
    };
    for (const Case& c : {Case{"p1", "p1.btn"}, Case{"p2.txt", "p2.txt"}}) {
        whenOpen<QFileDialog>([this, c](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(path(c.typed)));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        EXPECT_EQ(prompt.saveFile(request), path(c.saved)) << c.typed;
    }
    // Opening needs an existing file, so p3.btn is made first; the typed "p3" is then completed to
    // it.
    std::ofstream(folder_.path() / "p3.btn") << "x";
    whenOpen<QFileDialog>([](QFileDialog& dialog) {
        dialog.selectFile(QStringLiteral("p3"));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.openFile(request), path("p3.btn"));
}

TEST_F(PromptPortDialogsTest, FontColourAndTextDialogsGiveTheChosenValues) {
    PromptPort& prompt = vqbApp().Prompt();
    const QFont chosen = fontFromDescription(defaultViewFont());
    whenOpen<QFontDialog>([chosen](QFontDialog& dialog) {
        QFont font = chosen;
        font.setPointSize(13);
        dialog.setCurrentFont(font);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const auto font = prompt.chooseFont(defaultViewFont());
    ASSERT_TRUE(font);
    // Sizes are in tenths of a point, so the 13 points set in the dialog come back as 130.
    EXPECT_EQ(font->pointTenths, 130);
    // The dialog may spell the family its own way.
    EXPECT_EQ(QString::fromLatin1(font->font.faceName).compare(chosen.family(), Qt::CaseInsensitive), 0);

    // The port's colours hold red in the lowest byte, the reverse of the usual RGB notation:
    // 0x332211 opens the dialog at red 11, green 22, blue 33, and the chosen C0, FF, FF returns as
    // 0xFFFFC0.
    whenOpen<QColorDialog>([](QColorDialog& dialog) {
        EXPECT_EQ(dialog.currentColor(), QColor(0x11, 0x22, 0x33));
        dialog.setCurrentColor(QColor(0xC0, 0xFF, 0xFF));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.chooseColor(0x332211), 0xFFFFC0u);

    whenOpen<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Name:"));
        EXPECT_EQ(dialog.textValue(), QStringLiteral("main"));
        dialog.setTextValue(QStringLiteral("start"));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(prompt.getText({"Function", "Name:", "main"}), "start");
}

// Answers the font question and records that it was asked.
class RecordingFontPrompt final : public PromptPort {
public:
    // With no answer set it behaves like a cancelled dialog. The face name is noted before that,
    // so cancelled questions count too.
    std::optional<FontChoice> chooseFont(const FontDescription& start) override {
        starts.push_back(start.faceName);
        if (!answer) return std::nullopt;
        return FontChoice{*answer, 100};
    }
    // One entry for each question, in order.
    std::vector<std::string> starts;
    std::optional<FontDescription> answer;
};

// Replaces the Qt port from SetUp, so no dialog opens. The test keeps its own pointer to the port
// in order to change the answer between the two commands.
TEST_F(PromptPortDialogsTest, ViewFontCommandAsksThePortInForce) {
    auto prompt = std::make_shared<RecordingFontPrompt>();
    vqbApp().SetPromptPort(prompt);
    CVqbView view;
    view.resize(300, 120);
    // A copy, since the view's own description is compared with it after the command.
    const FontDescription before = view.FontDescription();
    view.OnOptionFont();
    // After a cancelled question the description must be unchanged byte for byte.
    EXPECT_EQ(std::memcmp(&view.FontDescription(), &before, sizeof before), 0);
    FontDescription larger = before;
    // The height may be negative, so the step of 4 follows its sign and always enlarges: -12
    // becomes -16, and 12 becomes 16.
    larger.height = before.height < 0 ? before.height - 4 : before.height + 4;
    prompt->answer = larger;
    view.OnOptionFont();
    EXPECT_EQ(view.FontDescription().height, larger.height);
    // Both questions start from the same face: the first was cancelled, and the second was asked
    // before its answer took effect.
    EXPECT_EQ(prompt->starts, (std::vector<std::string>{before.faceName, before.faceName}));
}

}  // namespace
}  // namespace qel::host::test

namespace qel::host::test {
namespace {

// The low hex digit of the style picks the button set and the next one the icon: 0x23 is set 3
// (Yes, No, Cancel) with an icon, so it shows three buttons, and No answers 7. The ids are those
// of the Windows message box.
TEST(PromptPortMessageBox, ShowsTheButtonsOfItsStyleAndAnswersTheIdPressed) {
    ensureQApplication();
    QtPromptPort prompt(nullptr);
    const struct {
        std::uint32_t style;
        QMessageBox::StandardButton press;
        int id;
        int buttons;
    } cases[] = {
        {0x0, QMessageBox::Ok, 1, 1},          {0x1, QMessageBox::Cancel, 2, 2}, {0x2, QMessageBox::Retry, 4, 3},
        {0x23, QMessageBox::No, 7, 3},         {0x4, QMessageBox::Yes, 6, 2},    {0x35, QMessageBox::Cancel, 2, 2},
    };
    for (const auto& c : cases) {
        int shown = 0;
        // Capturing by reference is fine here because messageBox returns only after the box was
        // answered, while shown and c are still alive.
        whenOpen<QMessageBox>([&](QMessageBox& box) {
            shown = int(box.buttons().size());
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Gauges"));
            box.button(c.press)->click();
        });
        EXPECT_EQ(prompt.messageBox({"Save the log?", "Gauges", c.style}), c.id) << c.style;
        EXPECT_EQ(shown, c.buttons) << c.style;
    }
}

// A box ended for the person (a held close, a close from the window system)
// answers as their Escape would: over the real boxes of every button set, what
// Escape pressed on the box gives and what escapeButtonOf names are the
// same button, and one of the box's own.
TEST(EscapeAnswer, IsTheButtonTheBoxsEscapePressesForEveryButtonSet) {
    ensureQApplication();
    using B = QMessageBox;
    const struct {
        const char* name;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton escape;  // NoButton: Escape does nothing
    } cases[] = {
        {"OK", B::Ok, B::Ok},
        {"OK, Cancel", B::Ok | B::Cancel, B::Cancel},
        {"Abort, Retry, Ignore", B::Abort | B::Retry | B::Ignore, B::Abort},
        {"Yes, No, Cancel", B::Yes | B::No | B::Cancel, B::Cancel},
        {"Yes, No", B::Yes | B::No, B::No},
        {"Retry, Cancel", B::Retry | B::Cancel, B::Cancel},
        {"Save, Discard, Close", B::Save | B::Discard | B::Close, B::Close},
        {"Yes to all, No to all", B::YesToAll | B::NoToAll, B::NoToAll},
        {"Retry, Ignore", B::Retry | B::Ignore, B::NoButton},
        {"Apply, Reset", B::Apply | B::Reset, B::NoButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box(QMessageBox::Question, "Question", "Go on?", c.buttons);
        // Asked before the box is shown, then held against what the Escape key really does. When
        // there is no escape button the pointer is null, and standardButton turns that into
        // NoButton.
        QAbstractButton* named = escapeButtonOf(box);
        EXPECT_EQ(box.standardButton(named), c.escape);
        box.show();
        // The key press has to reach a window that is really up.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_Escape);
        // Qt's box presses its escape button as a short animated click.
        if (c.escape != B::NoButton) EXPECT_TRUE(QTest::qWaitFor([&] { return !box.isVisible(); }, 5000));
        else QTest::qWait(300);
        // For the sets without an escape button both sides are null: the key press clicked
        // nothing.
        EXPECT_EQ(box.clickedButton(), named);
        // A box that ignored Escape is still open and must go before the next case.
        box.hide();
    }
}

// A macro program's box ended for the person answers its Escape button's id,
// never one that is not among its buttons.
TEST(PromptPortMessageBox, EndedForThePersonAnswersItsEscapeButtonsId) {
    // The expected id depends on the set: Cancel (2) where there is one, No (7) for Yes and No,
    // Abort (3) for Abort, Retry, Ignore, and OK (1) when it stands alone.
    ensureQApplication();
    QtPromptPort prompt(nullptr);
    const struct {
        std::uint32_t style;
        int id;
    } cases[] = {{0x0, 1}, {0x1, 2}, {0x2, 3}, {0x3, 2}, {0x4, 7}, {0x5, 2}};
    for (const auto& c : cases) {
        // No button is clicked by the test; the box is ended from outside, and messageBox must
        // still return a proper id.
        whenOpen<QMessageBox>([](QMessageBox& box) { endWithEscapeAnswer(box); });
        EXPECT_EQ(prompt.messageBox({"Stop the gauge?", "Gauges", c.style}), c.id) << c.style;
    }
}

}  // namespace
}  // namespace qel::host::test
