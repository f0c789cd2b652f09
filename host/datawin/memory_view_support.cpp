/*
 * Places a view among the MDI windows by walking up its parents to a CVqbCoreWnd, and uses that
 * frame to pick the view that takes commands, to bring it forward and to read its window events.
 * OpenViews holds plain pointers and owns none of them, so a view has to be removed before it is
 * destroyed. The free functions keep no state: they turn bar actions and keys into scrolls, or run
 * a modal dialog and return its fields, with an empty optional when it was not accepted.
 */
#include "host/datawin/memory_view_support.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/mem_move_dlg.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/ui/ui_services.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiArea>

#include <algorithm>

namespace qel::host {

// The first view becomes the fallback at once, so current() has an answer before any frame was
// activated.
void OpenViews::add(QWidget* view) {
    views_.push_back(view);
    if (!lastActive_) lastActive_ = view;
}

void OpenViews::remove(QWidget* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    // The fallback passes to the view added last among those left, not to the one active before;
    // null after the last.
    if (lastActive_ == view) lastActive_ = views_.empty() ? nullptr : views_.back();
}

QWidget* OpenViews::current() const {
    for (QWidget* view : views_) {
        // Views not yet in a frame are passed over. When the active child belongs to another kind
        // nothing matches, and lastActive_ decides.
        const CVqbCoreWnd* frame = enclosingFrame(view);
        if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame) return view;
    }
    return lastActive_;
}

void OpenViews::placed(QWidget* view, CVqbCoreWnd* frame) {
    if (frame) {
        frame->installEventFilter(view);
        // With the view as context the connection ends when the view is destroyed; the lambda also
        // holds this, so the OpenViews object must outlive its views.
        QObject::connect(frame, &QMdiSubWindow::aboutToActivate, view, [this, view] { activated(view); });
        if (!frame->HasSavedSize()) frame->resize(frame->sizeHint());
    }
    activated(view);
}

CellMetrics cellMetrics(const QFont& font) {
    const QFontMetrics metrics(font);
    // Both sizes are at least 1, so callers can divide by them; a negative leading counts as 0.
    return {std::max(metrics.horizontalAdvance(QLatin1Char('0')), 1),
            std::max(metrics.height() + std::max(metrics.leading(), 0), 1)};
}

FrameEvent frameEvent(const QWidget* view, const QObject* watched, const QEvent* event) {
    if (!qobject_cast<const CVqbCoreWnd*>(watched)) return FrameEvent::None;
    if (event->type() == QEvent::Close) return FrameEvent::Closing;
    // Restored from minimised: what changed meanwhile is read then.
    if (event->type() == QEvent::WindowStateChange && !frameMinimised(view)) return FrameEvent::Restored;
    return FrameEvent::None;
}

std::optional<ViewScroll> scrollOfBarAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return ViewScroll::LineUp;
        case QAbstractSlider::SliderSingleStepAdd: return ViewScroll::LineDown;
        case QAbstractSlider::SliderPageStepSub: return ViewScroll::PageUp;
        case QAbstractSlider::SliderPageStepAdd: return ViewScroll::PageDown;
        case QAbstractSlider::SliderToMinimum: return ViewScroll::Top;
        case QAbstractSlider::SliderToMaximum: return ViewScroll::Bottom;
        // Dragging the slider (SliderMove) ends here too, so it gives no scroll.
        default: return std::nullopt;
    }
}

std::optional<ViewScroll> scrollOfKey(int key) {
    switch (key) {
        case Qt::Key_PageUp: return ViewScroll::PageUp;
        case Qt::Key_PageDown: return ViewScroll::PageDown;
        case Qt::Key_Home: return ViewScroll::Top;
        case Qt::Key_End: return ViewScroll::Bottom;
        case Qt::Key_Up: return ViewScroll::LineUp;
        case Qt::Key_Down: return ViewScroll::LineDown;
        default: return std::nullopt;
    }
}

CVqbCoreWnd* enclosingFrame(const QWidget* view) {
    // The walk starts at the parent, and a null view gives null.
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) return frame;
    return nullptr;
}

bool frameMinimised(const QWidget* view) {
    const CVqbCoreWnd* frame = enclosingFrame(view);
    return frame && frame->isMinimized();
}

void activateFrame(QWidget* view) {
    CVqbCoreWnd* frame = enclosingFrame(view);
    if (frame && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    if (QWidget* top = view->window()) top->activateWindow();
}

bool askMemoryChange(QWidget* view) {
    activateFrame(view);
    return qel::ui::uiServices().messageBox("The content of the memory will be changed. Are you sure?", "Warning",
                                            qel::ui::Buttons::YesNo, qel::ui::Icon::Warning) == qel::ui::Answer::Yes;
}

std::optional<ViewChoice> askOpeningAddress(QWidget* parent, const DialogErrors& errors, std::uint32_t address,
                                            int length) {
    // The cast keeps the bit pattern: 0xFFFF0000 goes in as -65536.
    CDispAddressDlg dialog(static_cast<std::int32_t>(address), parent);
    dialog.SetErrors(errors);
    dialog.SetCancelEnable(0);
    dialog.SetLengthChoice(1);
    dialog.m_nLength = length;
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return ViewChoice{dialog.m_dwAddress, dialog.m_nLength};
}

std::optional<MoveChoice> askMemoryMove(QWidget* parent, const DialogErrors& errors, std::uint32_t start,
                                        std::uint32_t end) {
    CMemMoveDlg dialog(parent);
    dialog.SetErrors(errors);
    // Plain hex digits without prefix or padding: 0x1a0 is preset as "1A0".
    dialog.m_strStart = QString::number(start, 16).toUpper();
    dialog.m_strEnd = QString::number(end, 16).toUpper();
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    // The result comes from the dialog's numeric members, not from the preset texts.
    return MoveChoice{dialog.m_dwStart, dialog.m_dwEnd, dialog.m_dwMove};
}

QString optionMenuText(const CCoreView& view, std::uint32_t id, const char* fallback) {
    const QString text = view.GetOptionMenuString(id);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

}  // namespace qel::host
