/*
 * Implements the tip window as a Qt tool-tip widget that exists only while the tip is shown.
 * TipPopup::show creates or reuses it, fills in lines, font and colour, and sizes it; hide deletes
 * it, so the guarded pointer doubles as the shown state. An event filter on the view calls hide
 * when the pointer leaves.
 */
#include "addins/rtos/kernel/tip_popup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace qel::rtos {

// Paints whatever lines and colour TipPopup::show has stored, so both must be set before the
// widget appears.
class TipPopupWidget final : public QWidget {
public:
    explicit TipPopupWidget(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("TaskTip"));
        setCursor(Qt::ArrowCursor);
    }
    QStringList lines;
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setFont(font());
        const QFontMetrics metrics(font());
        // Takes off the 10 pixels that show adds to the height, then shares the rest among the
        // lines: three lines of 16 give a height of 58 and a pitch of 16. The empty case avoids a
        // division by zero.
        const int pitch = lines.isEmpty() ? 0 : (height() - 10) / static_cast<int>(lines.size());
        for (int i = 0; i < lines.size(); ++i) painter.drawText(1, 1 + i * pitch + metrics.ascent(), lines[i]);
    }
};

// The view's leave event hides the tip: no move over the view follows it
// to do so.
class TipPopup::LeaveWatch final : public QObject {
public:
    // Being a child of the view, the filter is deleted with it if the view goes first.
    LeaveWatch(QWidget* view, TipPopup& tip) : QObject(view), tip_(tip) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Leave) tip_.hide();
        // False passes the event on, so the view still handles its own leave event.
        return false;
    }

private:
    TipPopup& tip_;
};

TipPopup::TipPopup(QWidget* view) : view_(view) {
    if (view_) leaveWatch_ = new LeaveWatch(view_, *this);
}

TipPopup::~TipPopup() {
    // The filter goes first, because it refers to this object. If the view has already deleted it,
    // the QPointer is null and nothing is deleted twice.
    if (leaveWatch_) delete leaveWatch_.data();
    hide();
}

bool TipPopup::show(int x, std::int32_t y, const std::vector<std::string>& lines, std::uint32_t colour) {
    if (!popup_) popup_ = new TipPopupWidget(view_);
    if (!popup_) return false;
    popup_->setFont(font_);
    popup_->lines.clear();
    for (const std::string& line : lines) popup_->lines << QString::fromStdString(line);
    // Red is in the lowest byte, so kTipColour, 0xC080FF, splits into red 255, green 128 and blue
    // 192.
    popup_->colour = QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                            static_cast<int>((colour >> 16) & 0xFF));
    const QFontMetrics metrics(font_);
    int width = 0;
    for (const QString& line : popup_->lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() * static_cast<int>(popup_->lines.size());
    const QPoint corner = view_->mapToGlobal(QPoint(0, 0));
    // The popup is a top-level window, so the view point is moved to screen coordinates. It starts
    // 75 pixels left of and 50 below the pointer.
    popup_->setGeometry(corner.x() + x - 75, corner.y() + y + 50, width + 10, height + 10);
    popup_->show();
    // A popup that is already visible is not redrawn by show alone, so new lines of the same size
    // need this.
    popup_->update();
    return true;
}

void TipPopup::hide() {
    // Deleting the widget also clears the QPointer, so shown turns false and a second hide does
    // nothing.
    if (popup_) delete popup_.data();
}

bool TipPopup::shown() const { return !popup_.isNull(); }

QWidget* TipPopup::widget() const { return popup_.data(); }

}  // namespace qel::rtos
