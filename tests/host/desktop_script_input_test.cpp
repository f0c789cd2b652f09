// A script's data lines and sleeps under the desktop's user-interface
// services: real dialogs, answered the way a person would.
#include "host/frame/app/qt_ui_services.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_console.h"
#include "tests/host/host_fixture.h"
#include "tests/host/qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace qel::host::test {
namespace {

class DesktopScriptInputTest : public ScriptWindowTest {
protected:
    void SetUp() override {
        ScriptWindowTest::SetUp();
        // Widgets need a QApplication, so it is made before any service can open a dialog.
        ensureQApplication();
        ui::installUiServices(std::make_shared<QtUiServices>());
    }

    // Runs `answer` on the modal dialog named `name` once it is open.
    static void whenOpen(const QString& name, std::function<void(QDialog&)> answer) {
        // The call under test blocks while its dialog is open, so the answer has to be arranged
        // first. This timer fires every millisecond from the event loop that runs meanwhile, until
        // the named dialog is the active modal one.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name) return;
            // Deleted later rather than at once, because the lambda running now belongs to this
            // timer's connection.
            poll->deleteLater();
            answer(*dialog);
        });
        poll->start(1);
    }
};

TEST_F(DesktopScriptInputTest, GetsReadsTheLineTypedIntoTheDataDialog) {
    struct Case {
        const char* name;
        bool accept;
        const char* expected;  // null: the input has ended
    };
    for (const Case& c : {Case{"typed", true, "r0=5"}, Case{"cancelled", false, nullptr}}) {
        SCOPED_TRACE(c.name);
        QString label;
        whenOpen(QStringLiteral("DataLineDialog"), [&label, c](QDialog& dialog) {
            // The cast is unchecked: whenOpen matched only the object name.
            auto& input = static_cast<QInputDialog&>(dialog);
            label = input.labelText();
            // Typed in both cases, so the cancelled one shows that the text is dropped and null
            // comes back.
            input.setTextValue(QStringLiteral("r0=5"));
            if (c.accept) input.accept();
            else input.reject();
        });
        // Returns after the dialog has closed, so label is already filled when it is checked
        // below.
        const char* line = SCRI_Gets();
        if (c.expected) EXPECT_STREQ(line, c.expected);
        else EXPECT_EQ(line, nullptr);
        EXPECT_EQ(label, QStringLiteral("Enter Command Data:"));
    }
}

TEST_F(DesktopScriptInputTest, SleepCountsDownInADialogUntilCancelled) {
    QString shown;
    whenOpen(QStringLiteral("CountDownDialog"), [&shown](QDialog& dialog) {
        // Read as soon as the dialog is found, before the count has moved on from 600.
        shown = dialog.findChild<QLabel*>(QStringLiteral("remaining"))->text();
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel has to end the wait, or the test would take ten minutes.
    SCRI_Sleep(600);
    EXPECT_EQ(shown, QStringLiteral("600 sec"));
    // No dialog for no time.
    SCRI_Sleep(0);
}

}  // namespace
}  // namespace qel::host::test
