#include "host/frame/app/held_close.h"

#include "host/frame/app/escape_answer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <utility>
#include <vector>

namespace qel::host {
namespace {

int workBelowLoopDepth = 0;
DesktopClose closeStage = DesktopClose::None;
bool closeStartedHeld = false;

struct WaitingJob {
    QPointer<QObject> context;
    std::function<void()> job;
};
std::vector<WaitingJob> waiting;

void runWaitingJobs();

// The waiting jobs' one event. With an application loop running it is a
// deferred deletion, which Qt delivers only once control is back in the
// loop it was posted from, never to a pump inside the code that posted it
// (a pump that runs until Qt's queue is empty would otherwise meet it at
// every pass); without one (a test, the start-up before the loop), an
// event any pass delivers, to an object of the application's.
class WakeUp final : public QObject {
public:
    using QObject::QObject;

    static constexpr QEvent::Type kWithoutLoop = QEvent::User;

    bool event(QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) {
            runWaitingJobs();
        } else if (event->type() == kWithoutLoop) {
            runWaitingJobs();
            return true;
        }
        return QObject::event(event);
    }
};
QPointer<WakeUp> withoutLoop;
bool wakeUpPosted = false;
QMetaObject::Connection nestedLoopWatch;

void postWaitingJobs() {
    if (wakeUpPosted) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    wakeUpPosted = true;
    if (QThread::currentThread()->loopLevel() > 0) {
        (new WakeUp)->deleteLater();
        return;
    }
    if (!withoutLoop) withoutLoop = new WakeUp(application);
    QCoreApplication::postEvent(withoutLoop, new QEvent(WakeUp::kWithoutLoop));
}

// An event loop nested in the application's own, and no WorkBelowLoop
// around it: a dialog's or a menu's exec(). Its end is seen when the loop
// under it is next about to wait.
void watchForTheNestedLoopsEnd() {
    if (nestedLoopWatch) return;
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) return;
    nestedLoopWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (workRunningBelowLoop()) return;
        QObject::disconnect(nestedLoopWatch);
        nestedLoopWatch = {};
        postWaitingJobs();
    });
}

void runWaitingJobs() {
    wakeUpPosted = false;
    if (waiting.empty()) return;
    // The last WorkBelowLoop to end posts again.
    if (workBelowLoopDepth > 0) return;
    if (workRunningBelowLoop()) {
        watchForTheNestedLoopsEnd();
        return;
    }
    // Jobs that come while these run wait for a later event.
    for (const WaitingJob& job : std::exchange(waiting, {}))
        if (job.context) job.job();
}

// Dialogs that open below a held close would keep their callers waiting
// for a person who has chosen to leave: questions and other dialogs end
// with their Escape answer. A box that reports a failure is the exception:
// the person is there, and learns what did not happen.
bool asksNobody = false;

bool endedByTheHeldClose(const QDialog& dialog) {
    if (!dialog.isWindow() || !(dialog.isModal() || dialog.testAttribute(Qt::WA_ShowModal))) return false;
    // Nobody is there to read it either.
    if (asksNobody) return true;
    const auto* box = qobject_cast<const QMessageBox*>(&dialog);
    if (!box) return true;
    const bool failure = box->icon() == QMessageBox::Warning || box->icon() == QMessageBox::Critical;
    return !(failure && box->buttons().size() == 1);
}

class DialogEnder final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !endedByTheHeldClose(*dialog)) return false;
        // From the dialog's own loop: ended while exec() still shows it,
        // the loop exec() then starts would wait for nobody.
        QMetaObject::invokeMethod(
            dialog,
            [dialog] {
                if ((closeHeld() || asksNobody) && dialog->isVisible()) endWithEscapeAnswer(*dialog);
            },
            Qt::QueuedConnection);
        return false;
    }
};

QPointer<DialogEnder> dialogEnder;

// Each ended dialog's loop returns once the loops nested in it have.
void endOpenModalDialogs() {
    std::vector<QPointer<QDialog>> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && endedByTheHeldClose(*dialog))
            open.emplace_back(dialog);
    for (const QPointer<QDialog>& dialog : open)
        if (dialog && dialog->isVisible()) endWithEscapeAnswer(*dialog);
}

void endDialogsWhileHeld(bool held) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!held) {
        if (!dialogEnder) return;
        if (application) application->removeEventFilter(dialogEnder);
        std::exchange(dialogEnder, nullptr)->deleteLater();
        return;
    }
    if (!application) return;
    if (!dialogEnder) {
        dialogEnder = new DialogEnder(application);
        application->installEventFilter(dialogEnder);
    }
    endOpenModalDialogs();
}

}  // namespace

WorkBelowLoop::WorkBelowLoop() { ++workBelowLoopDepth; }

WorkBelowLoop::~WorkBelowLoop() {
    if (--workBelowLoopDepth == 0 && !waiting.empty()) postWaitingJobs();
}

bool workRunningBelowLoop() {
    // The application's own loop is level 1; a test or a start-up without
    // one has level 0 and nothing below it unless marked.
    return workBelowLoopDepth > 0 || QThread::currentThread()->loopLevel() > 1;
}

int workPumpingBelowLoop() { return workBelowLoopDepth; }

DesktopClose desktopClose() { return closeStage; }

void setDesktopClose(DesktopClose stage) {
    if (stage == DesktopClose::Held) closeStartedHeld = true;
    if (stage == DesktopClose::None) closeStartedHeld = false, asksNobody = false;
    closeStage = stage;
    endDialogsWhileHeld(stage == DesktopClose::Held || asksNobody);
}

void closeAsksNobody() {
    asksNobody = true;
    endDialogsWhileHeld(true);
}

CloseAsking::CloseAsking() { setDesktopClose(DesktopClose::Asking); }

CloseAsking::~CloseAsking() {
    if (closeStage == DesktopClose::Asking) setDesktopClose(DesktopClose::None);
}

bool closeHeld() { return closeStage == DesktopClose::Held; }
bool desktopQuitting() { return closeStage != DesktopClose::None && closeStage != DesktopClose::Asking; }
bool closeUnderWay() { return closeStage != DesktopClose::None; }
bool closeWasHeld() { return closeStartedHeld; }

void whenWorkHasReturned(QObject* context, std::function<void()> job) {
    if (!context || !job) return;
    waiting.push_back({context, std::move(job)});
    if (workBelowLoopDepth == 0) postWaitingJobs();
}

void deleteOnceWorkHasReturned(QObject* object) {
    whenWorkHasReturned(object, [object] { delete object; });
}

}  // namespace qel::host
