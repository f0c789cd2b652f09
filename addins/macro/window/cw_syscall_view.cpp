/*
 * Carries out on screen what the window model asks for, and reports Qt events back to model_.
 * Painting has two steps: deliverPaint lets the model draw into canvas_ from a queued call, and
 * OnDraw only copies that image to the widget. Scroll bars and status panes mirror values held by
 * the model, so a person's action goes to the model first and the widget is then set from the
 * model's answer. model_ can still be empty, so each method that uses it tests it first.
 */
#include "addins/macro/window/cw_syscall_view.h"

#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>

using namespace qel::macro::window;

CCWSysCallView::CCWSysCallView(QWidget* parent) : CCoreView(parent) {
    PreCreateWindow();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // It fires once per start, so further ticks need timersChanged to start it again with the next
    // due time.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (model_) model_->pollTimers(std::chrono::steady_clock::now());
        viewport()->update();
    });
    // Gives canvas_ a surface before the first resize event brings the real viewport size.
    canvas_.ensureSize(QSize(640, 480));
}

CCWSysCallView::~CCWSysCallView() {
    // The frame's status bar goes with the window.
    if (statusBar_) statusBar_->deleteLater();
}

void CCWSysCallView::PreCreateWindow() {
    for (const bool horizontal : {true, false}) {
        QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
        // A range with a single position leaves nothing to scroll until showBar sets a real one.
        bar->setRange(1, 1);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, horizontal](int action) { onScrollAction(horizontal, action); });
        // actionTriggered reports the movement but not the end of a drag, which owes the model two
        // more requests.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, horizontal] { onThumbReleased(horizontal); });
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CCWSysCallView::OnDraw(QPainter* painter) { painter->drawImage(0, 0, canvas_.image()); }

// Climbs the parents to the nearest MDI subwindow. The loop also ends at the top of the chain,
// which gives null.
QWidget* CCWSysCallView::Frame() const {
    QWidget* up = parentWidget();
    while (up && !qobject_cast<QMdiSubWindow*>(up)) up = up->parentWidget();
    return up;
}

CanvasRect CCWSysCallView::clientRect() {
    const QSize size = viewport()->size();
    return {0, 0, size.width(), size.height()};
}

void CCWSysCallView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    canvas_.ensureSize(viewport()->size());
}

// Any number of calls before the queued paint runs lead to one model paint, because paintQueued_
// stays set until deliverPaint starts.
void CCWSysCallView::schedulePaint() {
    viewport()->update();
    if (paintQueued_) return;
    paintQueued_ = true;
    // Queued, so the model paints from the event loop and not inside the caller. With this as the
    // context, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { deliverPaint(); }, Qt::QueuedConnection);
}

void CCWSysCallView::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CCWSysCallView::beep() { qel::ui::uiServices().beep(); }

void CCWSysCallView::say(const std::string& text) {
    // On the desktop's status bar, where a refused command says why, for as
    // long as such a line stays there.
    constexpr int kShownFor = 5000;
    // When the top-level window is not a main window the text is dropped.
    if (auto* desktop = qobject_cast<QMainWindow*>(window()))
        desktop->statusBar()->showMessage(QString::fromStdString(text), kShownFor);
}

void CCWSysCallView::deliverPaint() {
    // Cleared before the model paints, so a schedulePaint call made during that paint queues
    // another one and is not lost.
    paintQueued_ = false;
    if (model_) model_->paint();
    viewport()->update();
}

void CCWSysCallView::setCaption(const std::string& text) {
    if (QWidget* frame = Frame()) frame->setWindowTitle(QString::fromStdString(text));
}

// --- scroll bars: they move only when the program says so ---

void CCWSysCallView::showBar(QScrollBar* bar, const ScrollRange& range) {
    // With tracking on, setSliderPosition emits actionTriggered, which would send the program's
    // own change back to it as a scroll request.
    const QSignalBlocker quiet(bar);
    // Qt would shrink a reversed range to one value, so the ends are sorted: 100 to 0 is shown as
    // 0 to 100.
    bar->setRange(std::min(range.minimum, range.maximum), std::max(range.minimum, range.maximum));
    bar->setSliderPosition(range.position);
    bar->setValue(range.position);
}

void CCWSysCallView::scrollBarsChanged() {
    if (!model_) return;
    showBar(horizontalScrollBar(), model_->horizontal);
    showBar(verticalScrollBar(), model_->vertical);
    setHorizontalScrollBarPolicy(model_->horizontal.shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(model_->vertical.shown() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Turns a Qt slider action into a scroll request for the model. The bar does not keep the move:
// afterwards it shows the position the model holds, changed or not.
void CCWSysCallView::onScrollAction(bool horizontal, int action) {
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    std::uint32_t request = 0;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: request = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: request = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: request = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: request = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: request = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: request = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: request = SB_THUMBTRACK; break;
        default: return;
    }
    // At this signal Qt has moved sliderPosition but not yet value. Putting the slider back before
    // returning therefore also decides the value.
    const int position = bar->sliderPosition();
    // Kept because the bar is put back below, so the release could no longer read from it where
    // the drag ended. Index 0 is horizontal, 1 vertical.
    trackedPosition_[horizontal ? 0 : 1] = position;
    if (model_) model_->onScroll(horizontal, request, request == SB_THUMBTRACK ? position : 0);
    // Back to where the program put it.
    if (model_) bar->setSliderPosition((horizontal ? model_->horizontal : model_->vertical).position);
    viewport()->update();
}

// Sends the final dragged position first and the end of scrolling second, then sets both bars from
// whatever the model decided.
void CCWSysCallView::onThumbReleased(bool horizontal) {
    if (!model_) return;
    model_->onScroll(horizontal, SB_THUMBPOSITION, trackedPosition_[horizontal ? 0 : 1]);
    model_->onScroll(horizontal, SB_ENDSCROLL, 0);
    scrollBarsChanged();
    viewport()->update();
}

// --- the status bar, in the frame below the view ---

void CCWSysCallView::statusBarChanged() {
    if (!model_ || !model_->hasStatusBar()) return;
    QWidget* frame = Frame();
    auto* mdiFrame = qobject_cast<QMdiSubWindow*>(frame);
    QWidget* body = mdiFrame ? mdiFrame->widget() : nullptr;
    if (!body || !body->layout()) return;
    // A new generation means the set of panes changed, so the bar is rebuilt. Otherwise the
    // existing labels are only updated.
    if (!statusBar_ || statusGeneration_ != model_->statusBarGeneration()) {
        // Deleted at once, not later, so the old bar has left the layout before the new one is
        // added.
        if (statusBar_) delete statusBar_;
        statusBar_ = new QStatusBar(body);
        statusBar_->setObjectName(QStringLiteral("59393"));
        statusBar_->setSizeGripEnabled(false);
        body->layout()->addWidget(statusBar_);
        statusGeneration_ = model_->statusBarGeneration();
        // From the left, as the panes are numbered.
        for (std::size_t i = 0; i < model_->panes().size(); ++i) statusBar_->addWidget(new QLabel(statusBar_));
    }
    // Relies on the labels being found in the order they were created, which makes label i belong
    // to pane i.
    const auto labels = statusBar_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (std::size_t i = 0; i < model_->panes().size() && i < std::size_t(labels.size()); ++i) {
        const StatusPane& pane = model_->panes()[i];
        QLabel* label = labels[qsizetype(i)];
        label->setText(QString::fromUtf8(pane.text.c_str()));
        label->setEnabled((pane.style & SBPS_DISABLED) == 0);
        label->setFrameShape((pane.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
        label->setFrameShadow((pane.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
        // A stretching pane treats its width as a minimum and grows with the bar; the others are
        // fixed, with a width of 0 raised to 1.
        if (pane.style & SBPS_STRETCH) {
            label->setMinimumWidth(pane.width);
            label->setMaximumWidth(QWIDGETSIZE_MAX);
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        } else {
            label->setFixedWidth(std::max(pane.width, 1));
        }
    }
    statusBar_->show();
}

// --- timers ---

void CCWSysCallView::timersChanged() {
    if (!model_) return;
    const auto next = model_->nextTimer();
    if (!next) {
        timer_.stop();
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
    // An overdue timer has a negative wait and fires on the next pass of the event loop. Waits
    // over a day are cut to 86400000 ms, which fits an int; the early poll is then harmless only
    // if the timer is started again.
    timer_.start(int(std::clamp<std::int64_t>(wait.count(), 0, 24 * 3600 * 1000)));
}

// --- the frame, kept within the window area ---

bool CCWSysCallView::moveFrame(int x, int y) {
    auto* frame = qobject_cast<QMdiSubWindow*>(Frame());
    if (!frame || frame->isMaximized() || frame->isMinimized()) return false;
    QMdiArea* area = frame->mdiArea();
    const QSize room = area ? area->viewport()->size() : QSize(kMaxFrameExtent, kMaxFrameExtent);
    // In an area 800 wide, a frame 300 wide asked to go to 700 stops at 500. A frame wider than
    // the area has no room left and goes to 0.
    const int left = std::clamp(x, 0, std::max(room.width() - frame->width(), 0));
    const int top = std::clamp(y, 0, std::max(room.height() - frame->height(), 0));
    frame->move(left, top);
    return true;
}

bool CCWSysCallView::sizeFrame(int width, int height) {
    auto* frame = qobject_cast<QMdiSubWindow*>(Frame());
    if (!frame || frame->isMaximized() || frame->isMinimized()) return false;
    QMdiArea* area = frame->mdiArea();
    const QSize room = area ? area->viewport()->size() : QSize(kMaxFrameExtent, kMaxFrameExtent);
    // The room is counted from the frame's present corner. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires: area 800, corner 600 and
    // minimum 250 give a width of 250, not 200.
    frame->resize(std::clamp(width, frame->minimumWidth(), std::max(room.width() - frame->x(), frame->minimumWidth())),
                  std::clamp(height, frame->minimumHeight(), std::max(room.height() - frame->y(), frame->minimumHeight())));
    return true;
}

#include "moc_cw_syscall_view.cpp"
