/*
 * Arrow clicks and the Up and Down keys, caught by an event filter on the field, both end in
 * step(), which reads the field's text, has steppedSpinValue compute the new number and writes it
 * back. The text is the input of each step, with last_ as the fallback. The field is held through
 * a QPointer and may be destroyed before the spin, after which steps and filtered events do
 * nothing.
 */
#include "host/frame/controls/spin_button_ctrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QToolButton* arrow(Qt::ArrowType type, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(type);
    // Held down, it keeps stepping; it never takes the field's focus.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

}  // namespace

// last_ starts from a step of 0, which only clamps: for a range of 1 to 10, "50" gives 10 and
// "abc" gives the lower end, 1. The field's own text stays as it is until the first step.
CSpinButtonCtrl::CSpinButtonCtrl(QLineEdit* buddy, qel::host::SpinRange range, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      range_(range),
      last_(qel::host::steppedSpinValue(buddy->text().toStdString(), std::min(range.low, range.high), range, 0)),
      up_(arrow(Qt::UpArrow, "up", this)),
      down_(arrow(Qt::DownArrow, "down", this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(up_);
    column->addWidget(down_);
    // As tall as the field, narrow as a spin box's arrows.
    const int height = buddy->sizeHint().height();
    setFixedSize(std::max(16, height * 3 / 4), height);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    setEnabled(buddy->isEnabled());
    buddy->installEventFilter(this);
}

void CSpinButtonCtrl::step(int steps) {
    if (!buddy_) return;
    last_ = qel::host::steppedSpinValue(buddy_->text().toStdString(), last_, range_, steps);
    buddy_->setText(QString::fromStdString(qel::host::spinText(last_)));
}

QHBoxLayout* CSpinButtonCtrl::attach(QLineEdit* buddy, CSpinButtonCtrl* spin) {
    // Wide enough for the range's numbers with room to spare, as a spin
    // box is; what is typed beyond that scrolls.
    const qel::host::SpinRange range = spin->range();
    // For 0 to 100 the longer end has 3 digits, so the field gets room for 6 zeros plus its
    // margins and 8 pixels.
    const auto digits = std::max(qel::host::spinText(range.low).size(), qel::host::spinText(range.high).size());
    const int text = buddy->fontMetrics().horizontalAdvance(QString(qsizetype(digits + 3), QLatin1Char('0')));
    const QMargins margins = buddy->textMargins() + buddy->contentsMargins();
    buddy->setFixedWidth(text + margins.left() + margins.right() + 8);
    // The row has no parent yet, so the caller must place it in a layout.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(buddy);
    row->addWidget(spin);
    row->addStretch(1);
    return row;
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (!buddy_ || watched != buddy_.data()) return false;
    if (event->type() == QEvent::EnabledChange) {
        setEnabled(buddy_->isEnabled());
        // Not consumed, so the field still handles its own change of state.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    // Consuming the key keeps the field from acting on it as well.
    step(key == Qt::Key_Up ? 1 : -1);
    return true;
}
