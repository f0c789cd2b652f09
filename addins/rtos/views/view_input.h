// The input handling the RTOS windows' views share: the keys that scroll
// rows, the scroll bars and a time chart's bar actions, the frame a view
// sits in, and the column border drag.
#pragma once

#include "addins/rtos/kntrace/time_chart.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <utility>

namespace qel::rtos {

// The row scroll code of a key (0 line up, 1 line down, 2 page up, 3 page
// down, 5 top, 6 bottom; 4 is the thumb), or nothing for other keys.
std::optional<int> rowScrollCode(int key);

// The time chart scroll of a scroll bar's step, page or end action;
// nothing for any other action.
std::optional<TimeChart::Scroll> chartScrollOf(int sliderAction);

// Sets a bar to a range and position (first and second) with page as its
// page step, at least 1, and shows it only while there is somewhere to
// scroll.
void showScrollBar(QAbstractScrollArea& view, Qt::Orientation which, std::pair<int, int> bar, int page);

// The nearest enclosing frame of the given class.
template <class Frame>
Frame* enclosingFrame(const QWidget* view) {
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(up)) return frame;
    }
    return nullptr;
}

// Moves a column border being dragged, and shows the split cursor while a
// border is dragged or under the mouse.
template <class Model>
void followColumnDrag(QAbstractScrollArea& view, Model& model, const QPoint& p) {
    if (model.Dragging()) {
        model.MoveDrag(p.x());
        view.viewport()->update();
    }
    view.viewport()->setCursor(model.Dragging() || model.HotColumn(p.x(), p.y()) ? Qt::SplitHCursor
                                                                                  : Qt::ArrowCursor);
}

}  // namespace qel::rtos
