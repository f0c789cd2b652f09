// The real boxes around a held close: a question asked below it gets the
// answer the person's Escape gives, and a box of the close's own saves
// waits for the person.
#include "tests/host/gui/held_close_fixture.h"

namespace qel::host::test {

// A question asked below the held close (here under a long listing), as
// a program, a script or a command asks it while it winds down, with
// the real boxes: each ends
// with the answer the person's Escape gives it, never a consent (OK,
// Yes) they did not give. A dialog that is not a box ends as rejected.
// A box that reports a failure is left to the person, who reads it.
void HeldClose::aQuestionBelowAHeldCloseTakesItsEscapeAnswer_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("personAnswers");
    // A hang-up or termination closes the desktop instead of the window
    // system: nobody is there to read even a failure's box, or to answer
    // the exit question.
    QTest::addColumn<bool>("bySignal");
    using ui::Answer;
    using ui::Buttons;
    using ui::Icon;
    QTest::newRow("OK and Cancel") << int(Buttons::OkCancel) << int(Icon::Question) << int(Answer::Cancel) << false << false;
    QTest::newRow("Yes and No") << int(Buttons::YesNo) << int(Icon::Question) << int(Answer::No) << false << false;
    QTest::newRow("Yes, No and Cancel") << int(Buttons::YesNoCancel) << int(Icon::Warning) << int(Answer::Cancel)
                                        << false << false;
    QTest::newRow("OK, telling") << int(Buttons::Ok) << int(Icon::Information) << int(Answer::Ok) << false << false;
    QTest::newRow("OK, reporting a failure") << int(Buttons::Ok) << int(Icon::Error) << int(Answer::Ok) << true << false;
    QTest::newRow("a data line") << -1 << 0 << 0 << false << false;
    QTest::newRow("a failure's box below a hang-up") << int(Buttons::Ok) << int(Icon::Error) << int(Answer::Ok)
                                                     << false << true;
}

void HeldClose::aQuestionBelowAHeldCloseTakesItsEscapeAnswer() {
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, expected);
    QFETCH(bool, personAnswers);
    QFETCH(bool, bySignal);
    QVERIFY(writeSettings([bySignal](settings::PrivateProfile& profile) {
        profile.putInt("OTHER", "CONF", bySignal ? 1 : 0);
    }));
    std::string why;
    auto startup = started(why);
    QVERIFY2(startup, why.c_str());
    CMainFrame& frame = *startup->frame();
    QVERIFY(frame.router().run(kCmdScriptWindow));
    CScrWnd* window = CScrWnd::Current();
    QVERIFY(window);
    ui::installUiServices(std::make_shared<QtUiServices>());
    constexpr const char* kQuestion = "Do you really delete all?";
    Person person;
    person.answers(kQuestion, std::chrono::milliseconds(500), "held-close-failure-box.png");
    std::optional<EndingSignalWatch> endingSignals;
    if (bySignal) {
        person.answers(kExitQuestion, std::chrono::milliseconds(500));
        endingSignals.emplace([&frame] { frame.closeWithoutAsking(); });
    }

    bool heldWhenAsked = false;
    std::optional<int> answer;
    std::optional<std::string> line{"not asked"};
    const int status = whileRunning(*window, nullptr, "db 0,ffffff", [&] {
        if (bySignal) {
            // Taken from the pipe by the loop of the box that follows.
            heldWhenAsked = ::raise(SIGTERM) == 0;
        } else {
            closeFrame(frame, true);
            heldWhenAsked = closeHeld();
        }
        if (buttons < 0) {
            line = ui::uiServices().readDataLine("Value?");
        } else {
            answer = int(ui::uiServices().messageBox(kQuestion, "Question", ui::Buttons(buttons), ui::Icon(icon)));
        }
    });

    QVERIFY2(status == 0, person.report().c_str());
    QVERIFY(heldWhenAsked);
    QVERIFY2(person.shown().size() == 1, person.report().c_str());
    if (buttons < 0) {
        QCOMPARE(line, std::optional<std::string>());
    } else {
        QCOMPARE(answer, std::optional<int>(expected));
        const Person::Shown* box = person.first(kQuestion);
        QVERIFY(box);
        QCOMPARE(box->answered, personAnswers);
        if (personAnswers) QVERIFY(box->pictured);
    }
    QVERIFY(!frame.isVisible());
    QCOMPARE(startup->ExitInstance(), 0);
}

// The close's own saves fail (the settings file has become a folder
// just before the close): their box waits for the person, whether the
// close was carried out at once or held under a `wait` first, and the
// desktop then ends with status 0. The desktop's and the command
// library's saves both fail on that file: it is named once.
void HeldClose::aBoxOfTheClosesOwnSavesWaitsForThePerson_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("an idle desktop's close") << false;
    QTest::newRow("a close held under wait") << true;
}

void HeldClose::aBoxOfTheClosesOwnSavesWaitsForThePerson() {
    QFETCH(bool, held);
    QVERIFY(writeSettings());
    std::string why;
    auto startup = started(why);
    QVERIFY2(startup, why.c_str());
    CMainFrame& frame = *startup->frame();
    QVERIFY(frame.router().run(kCmdScriptWindow));
    CScrWnd* window = CScrWnd::Current();
    QVERIFY(window);
    ui::installUiServices(std::make_shared<QtUiServices>());
    constexpr const char* kSettingsFailed = "Settings could not be saved.";
    constexpr auto kReading = std::chrono::milliseconds(1500);
    Person person;
    person.answers(kExitQuestion, std::chrono::milliseconds(0));
    person.answers(kSettingsFailed, kReading,
                   held ? "held-close-settings-box-wait.png" : "held-close-settings-box-idle.png");
    const auto ini = settings() / "qelvar.ini";
    const auto closeOverAFolder = [&] {
        std::filesystem::remove(ini);
        std::filesystem::create_directory(ini);
        closeFrame(frame, true);
    };
    int status = kNeverEnded;
    if (held) status = whileRunning(*window, "g", "wait", closeOverAFolder);
    else status = runEventLoop(closeOverAFolder);
    std::filesystem::remove_all(ini);

    QCOMPARE(status, 0);
    QVERIFY(!frame.isVisible());
    const Person::Shown* box = person.first(kSettingsFailed);
    QVERIFY2(box, person.report().c_str());
    QVERIFY2(box->answered, person.report().c_str());
    QVERIFY(box->pictured);
    for (const Person::Shown& shown : person.shown()) QVERIFY2(shown.answered, person.report().c_str());
    const auto boxes = std::count_if(person.shown().begin(), person.shown().end(), [](const Person::Shown& shown) {
        return shown.text.rfind(kSettingsFailed, 0) == 0;
    });
    QVERIFY2(boxes == 1, person.report().c_str());
    QCOMPARE(startup->ExitInstance(), 0);
}

}  // namespace qel::host::test
