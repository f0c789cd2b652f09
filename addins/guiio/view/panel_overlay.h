// The pane over a panel's controls while the panel is edited: it takes the
// mouse from the controls beneath and paints the tracker over them. Outside
// the edit modes the mouse passes through to the controls.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace qel::guiio {

class PanelOverlay : public QWidget {
public:
    explicit PanelOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
    }
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qel::guiio
