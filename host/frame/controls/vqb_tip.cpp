/*
 * Shows lines of text in a frameless window that Create makes and each later call reuses. The
 * OpenWindow overloads fill in a missing colour or wrap a single text, and all end in the last
 * one, which measures the lines, has layoutTip compute the size and line tops, hands the content
 * to the window and then places and shows it. Create must come first: without a window, OpenWindow
 * returns 0 and ShowWindow does nothing.
 */
#include "host/frame/controls/vqb_tip.h"

#include "host/frame/controls/tip_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

// Red is in the lowest byte: the default 0xC0FFFF gives red 255, green 255 and blue 192, a light
// yellow.
QColor qcolour(qel::Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

class CVqbTip::TipWindow : public QWidget {
public:
    explicit TipWindow(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        // Without this, showing the tip could activate it and take the focus from the window being
        // worked in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

    void setContent(const QStringList& lines, const QColor& colour, const QFont& font,
                    std::vector<int> tops) {
        lines_ = lines;
        colour_ = colour;
        // The font stays with the window, so a later OpenWindow without a font uses the one set
        // here.
        setFont(font);
        tops_ = std::move(tops);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
        painter.setPen(QColor(0, 0, 0));
        // An outline is drawn one pixel beyond its rectangle's width and height, so it is shrunk
        // by one to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setBackgroundMode(Qt::TransparentMode);
        const QFontMetrics metrics(font());
        // drawText wants the baseline, so the ascent is added to each line's top.
        for (int i = 0; i < int(lines_.size()) && i < int(tops_.size()); ++i)
            painter.drawText(0, tops_[std::size_t(i)] + metrics.ascent(), lines_[i]);
    }

private:
    QStringList lines_;
    QColor colour_;
    std::vector<int> tops_;
};

CVqbTip::CVqbTip() = default;
// If the owner already destroyed the window, the QPointer is null and the delete does nothing.
CVqbTip::~CVqbTip() { delete window_.data(); }

QWidget* CVqbTip::Window() const { return window_.data(); }

// The cast holds because Create alone assigns window_, and with a TipWindow.
CVqbTip::TipWindow* CVqbTip::tipWindow() const { return static_cast<TipWindow*>(window_.data()); }

int CVqbTip::Create(QWidget* owner) {
    // Calling Create again replaces the earlier window, whose owner may be a different one.
    delete window_.data();
    window_ = new TipWindow(owner);
    owner_ = owner;
    window_->hide();
    return 1;
}

void CVqbTip::ShowWindow(int command) {
    if (!window_) return;
    if (command != kHide || !window_->isVisible()) {
        window_->setVisible(command != kHide);
        return;
    }
    // The area must be noted before the geometry is collapsed, or there would be nothing left to
    // repaint.
    const QRect covered = window_->geometry();
    window_->setGeometry(0, 0, 0, 0);
    window_->hide();
    // No trace of the tip stays on its owner.
    if (owner_) {
        const QRect area(owner_->mapFromGlobal(covered.topLeft()), covered.size());
        owner_->repaint(area);
    }
}

int CVqbTip::OpenWindow(QWidget* window, QPoint point, const QString& text, const QFont* font) {
    return OpenWindow(window, point, QStringList{text}, colour_, font);
}

int CVqbTip::OpenWindow(QWidget* window, QPoint point, const QString& text, qel::Colour colour,
                        const QFont* font) {
    return OpenWindow(window, point, QStringList{text}, colour, font);
}

int CVqbTip::OpenWindow(QWidget* window, QPoint point, const QStringList& lines,
                        const QFont* font) {
    return OpenWindow(window, point, lines, colour_, font);
}

int CVqbTip::OpenWindow(QWidget* window, QPoint point, const QStringList& lines,
                        qel::Colour colour, const QFont* font) {
    if (!window_ || !window || lines.isEmpty()) return 0;
    const QFont used = font ? *font : window_->font();
    const QFontMetrics metrics(used);
    std::vector<qel::host::TipSize> sizes;
    for (const QString& line : lines) sizes.push_back({metrics.horizontalAdvance(line), metrics.height()});
    const qel::host::TipLayout layout =
        qel::host::layoutTip(sizes, {extent_.width(), extent_.height()});
    tipWindow()->setContent(lines, qcolour(colour), used, layout.lineTops);
    // The point is relative to the given window, which need not be the owner. With the default
    // offset, (10, 20) becomes (10, 38) before it is mapped to the screen.
    const QPoint corner = window->mapToGlobal(point + offset_);
    window_->setGeometry(QRect(corner, QSize(layout.size.width, layout.size.height)));
    window_->show();
    return 1;
}
