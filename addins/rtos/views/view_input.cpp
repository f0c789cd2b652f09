/*
 * Translates Qt's keys and slider actions into the scroll codes of the row lists and the time
 * chart, and sets scroll bars from a model's range and position.
 */
#include "addins/rtos/views/view_input.h"

#include <QScrollBar>

#include <algorithm>

namespace qel::rtos {

// No key yields 4, because that code needs a thumb position to go with it.
std::optional<int> rowScrollCode(int key) {
    switch (key) {
        case Qt::Key_Up: return 0;
        case Qt::Key_Down: return 1;
        case Qt::Key_PageUp: return 2;
        case Qt::Key_PageDown: return 3;
        case Qt::Key_Home: return 5;
        case Qt::Key_End: return 6;
        default: return std::nullopt;
    }
}

std::optional<TimeChart::Scroll> chartScrollOf(int sliderAction) {
    using S = TimeChart::Scroll;
    switch (sliderAction) {
        case QAbstractSlider::SliderSingleStepSub: return S::LineBack;
        case QAbstractSlider::SliderSingleStepAdd: return S::LineForward;
        case QAbstractSlider::SliderPageStepSub: return S::PageBack;
        case QAbstractSlider::SliderPageStepAdd: return S::PageForward;
        case QAbstractSlider::SliderToMinimum: return S::ToStart;
        case QAbstractSlider::SliderToMaximum: return S::ToEnd;
        // A thumb move ends up here, so the caller has to handle it separately.
        default: return std::nullopt;
    }
}

void showScrollBar(QAbstractScrollArea& view, Qt::Orientation which, std::pair<int, int> bar, int page) {
    const auto [range, position] = bar;
    QScrollBar* scrollBar = which == Qt::Vertical ? view.verticalScrollBar() : view.horizontalScrollBar();
    // The range has to be set before the value, because Qt clamps a value to the current range:
    // moving to 40 while the maximum is still 10 would stop at 10.
    scrollBar->setRange(0, range);
    scrollBar->setPageStep(std::max(page, 1));
    scrollBar->setValue(position);
    const Qt::ScrollBarPolicy policy = range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (which == Qt::Vertical) view.setVerticalScrollBarPolicy(policy);
    else view.setHorizontalScrollBarPolicy(policy);
}

}  // namespace qel::rtos
