/*
 * Gives a waiting program its window and passes Qt events on to it until the window goes.
 * OnInitialUpdate picks the program, either the one left in PendingWindowEngine or one started
 * again from the profile, and builds model_ around it. The input, size and update handlers pass
 * nothing on while model_ is null. OnDestroy writes the profile entry while the model still has
 * its program, and only then lets the program go. The entry's key holds the frame's window number,
 * so that number must be settled before OnDestroy runs.
 */
#include "addins/macro/window/customview.h"

#include "addins/macro/library/macro_library.h"
#include "addins/macro/window/input_translation.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/settings/private_profile.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <filesystem>

using namespace qel::macro;
using namespace qel::macro::window;

namespace {

constexpr const char* kResumeSection = "Resume";
// Counted in bytes. A longer entry is cut to its first 1024 bytes, and the cut path is loaded only
// if it names a regular file itself.
constexpr std::size_t kMaxResumePath = 1024;

// Any button but the right one counts as the left, so a middle press arrives as kMsgLButtonDown.
// mouseReleaseEvent maps buttons the same way, which keeps presses and releases paired.
MessageCode pressCode(Qt::MouseButton button, bool twice) {
    if (button == Qt::RightButton) return twice ? kMsgRButtonDblClk : kMsgRButtonDown;
    return twice ? kMsgLButtonDblClk : kMsgLButtonDown;
}

}  // namespace

customview::customview(QWidget* parent) : CCWSysCallView(parent) {}

customview::~customview() {
    // Returns at once if the frame has already called it; otherwise the entry is still written
    // here.
    OnDestroy();
    // Deleted under a running handler after all: the model it leaves behind
    // reaches no window.
    if (model_) model_->orphan();
}

QString customview::ResumeKey() const {
    QWidget* frame = Frame();
    auto* core = qobject_cast<CVqbCoreWnd*>(frame);
    // A frame that is no CVqbCoreWnd counts as window 1; number 2 gives "CustomWindow2File".
    const int number = core ? core->GetWindowNumber() : 1;
    return QStringLiteral("CustomWindow%1File").arg(number);
}

void customview::closeUnmade() {
    // The host sees the frame gone and makes no window; this view goes
    // with it, so nothing may follow.
    delete Frame();
}

// Once the engine is made, each failing path must release it from the library, as dropping the
// pointer here does not do that.
std::shared_ptr<MacroMachine> customview::resumeProgram() {
    MacroLibrary& library = macroLibrary();
    if (!library.ensureBound()) return nullptr;
    const auto& profile = vqbApp().ProfilePath();
    if (profile.empty()) return nullptr;
    std::string path = qel::settings::PrivateProfile(profile).getString(kResumeSection, ResumeKey().toStdString(), "");
    if (path.size() > kMaxResumePath) path.resize(kMaxResumePath);
    std::error_code error;
    // A missing entry reads as empty and ends here. The error_code form makes a path that cannot
    // be examined count as no file instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return nullptr;
    MacroEngineLibrary& engines = library.engines();
    if (ScriptPort* script = engines.ports().script) script->puts("Custom window: " + path + "\n");
    const std::shared_ptr<MacroMachine> engine = engines.createEngine();
    if (!engine) return nullptr;
    engine->setParameters(1, {path});
    if (!engine->LoadModule(path)) {
        engines.release(engine.get());
        return nullptr;
    }
    // The program runs inside this call, so its state is judged only afterwards. The test below
    // asks alive first, before it queries the engine's mode.
    engine->Run(1);
    // Only a program that waits for its window gets one.
    if (!engines.alive(engine.get()) || !engine->IsWindowMode() || !engine->IsLive()) {
        // A program stopped while it started is not run at the next start,
        // unless the desktop's close stopped it: that start keeps what the
        // last session saved.
        if (engines.alive(engine.get()) && engine->state().Cancelled && !qel::host::closeHeld())
            qel::settings::PrivateProfile(profile).deleteKey(kResumeSection, ResumeKey().toStdString());
        engines.release(engine.get());
        return nullptr;
    }
    engine->state().WindowCreated = true;
    return engine;
}

void customview::OnInitialUpdate() {
    CCWSysCallView::OnInitialUpdate();
    MacroEngineLibrary& engines = macroLibrary().engines();
    std::shared_ptr<MacroMachine> engine;
    if (vqbApp().IsResume() == 1) {
        engine = resumeProgram();
    } else {
        // The move empties the slot, so the next window cannot take the same program. An empty
        // slot leads to closeUnmade.
        engine = std::move(engines.PendingWindowEngine);
    }
    if (!engine) {
        closeUnmade();
        return;
    }
    // Set before attach, so that a call back into the view during attach finds the model instead
    // of returning early.
    model_ = std::make_shared<CustomViewModel>(engines, *this, vqbApp().Prompt());
    model_->attach(engine);
    scrollBarsChanged();
    timersChanged();
}

void customview::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!model_ || !isProgramEvent(hint)) return;
    model_->onHostEvent(hint);
    viewport()->update();
}

void customview::OnDestroy() {
    if (destroyed_ || !model_) return;
    // Set before the steps below, so a nested call made during them returns at once. The entry
    // comes before detach because it reads the program's path through the model.
    destroyed_ = true;
    saveResumeEntry();
    model_->detach();
    model_->orphan();
}

// While IsInitial is 1 nothing is written. A program that is gone without having been stopped
// leaves the entry as it was.
void customview::saveResumeEntry() {
    const bool program = model_->hasProgram();
    if (vqbApp().IsInitial() != 1 && program) macroLibrary().engines().SetRunCount(0);
    const auto& profile = vqbApp().ProfilePath();
    if (vqbApp().IsInitial() != 1 && !profile.empty()) {
        qel::settings::PrivateProfile settings(profile);
        const std::string key = ResumeKey().toStdString();
        if (program) {
            settings.putString(kResumeSection, key, model_->engine()->ModulePath());
        } else if (model_->programStopped() && qel::host::closeWasHeld()) {
            // Stopped by the desktop's close, as the close stops whatever
            // runs: the window comes back with its program.
            settings.putString(kResumeSection, key, model_->stoppedProgram());
        } else if (model_->programStopped()) {
            // Not run again at the next start: it may be the loop that had
            // to be stopped.
            settings.deleteKey(kResumeSection, key);
        }
    }
}

// --- input ---

void customview::keyPressEvent(QKeyEvent* event) {
    if (!model_) return;
    const std::uint32_t flags = keyFlagsOf(*event, false);
    if (const std::uint32_t key = virtualKeyOf(*event)) model_->onKeyDown(key, 1, flags);
    for (const char byte : typedBytes(*event)) {
        // Tested for each byte, since the calls before it hand control to the program. The cast
        // below keeps high bytes positive: 0xE9 goes in as 233, not -23, where char is signed.
        if (!model_) break;
        model_->onChar(std::uint8_t(byte), 1, flags);
    }
    viewport()->update();
}

void customview::keyReleaseEvent(QKeyEvent* event) {
    // Qt sends release and press pairs while a key is held. Dropping the repeated releases gives
    // the program many key-downs and one key-up.
    if (!model_ || event->isAutoRepeat()) return;
    if (const std::uint32_t key = virtualKeyOf(*event)) model_->onKeyUp(key, 1, keyFlagsOf(*event, true));
    viewport()->update();
}

void customview::mousePressEvent(QMouseEvent* event) {
    if (!model_) return;
    const QPoint at = event->position().toPoint();
    model_->onMouse(pressCode(event->button(), false), mouseKeyState(event->buttons(), event->modifiers()), at.x(), at.y());
    viewport()->update();
}

// Qt sends this in place of the second press, so the program gets down, up, double-click, up.
void customview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!model_) return;
    const QPoint at = event->position().toPoint();
    model_->onMouse(pressCode(event->button(), true), mouseKeyState(event->buttons(), event->modifiers()), at.x(), at.y());
    viewport()->update();
}

void customview::mouseReleaseEvent(QMouseEvent* event) {
    if (!model_) return;
    const QPoint at = event->position().toPoint();
    const MessageCode code = event->button() == Qt::RightButton ? kMsgRButtonUp : kMsgLButtonUp;
    // At a release, buttons() no longer holds the button that was let go.
    model_->onMouse(code, mouseKeyState(event->buttons(), event->modifiers()), at.x(), at.y());
    viewport()->update();
}

void customview::mouseMoveEvent(QMouseEvent* event) {
    if (!model_) return;
    const QPoint at = event->position().toPoint();
    model_->onMouse(kMsgMouseMove, mouseKeyState(event->buttons(), event->modifiers()), at.x(), at.y());
    viewport()->update();
}

void customview::resizeEvent(QResizeEvent* event) {
    CCWSysCallView::resizeEvent(event);
    if (!model_) return;
    const QWidget* frame = Frame();
    // Without a frame the type is SIZE_RESTORED. The size passed on is the viewport's, not the
    // frame's.
    const std::uint32_t type = frame && frame->isMaximized() ? SIZE_MAXIMIZED
                               : frame && frame->isMinimized() ? SIZE_MINIMIZED
                                                               : SIZE_RESTORED;
    model_->onSize(type, viewport()->width(), viewport()->height());
    // Before the first show no paint is scheduled; showEvent does that once, and later shows add
    // none.
    if (shown_) schedulePaint();
}

void customview::showEvent(QShowEvent* event) {
    CCWSysCallView::showEvent(event);
    if (shown_) return;
    shown_ = true;
    schedulePaint();
}

// Tab reaches the program as a key, not as a move between its controls.
bool customview::focusNextPrevChild(bool) { return false; }

#include "moc_customview.cpp"
