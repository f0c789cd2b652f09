// The view base of a custom window: the backing store the program paints
// into, the widgets that mirror its controls, its scroll bars, its status
// bar in the frame and its timers. It answers what the window model asks
// of the screen; customview adds the program.
#pragma once

#include "addins/macro/window/custom_view_model.h"
#include "addins/macro/window/qt_canvas.h"
#include "addins/macro/window/window_port.h"
#include "host/frame/views/core_view.h"

#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <map>
#include <memory>


class QScrollBar;

class CCWSysCallView : public CCoreView, public qel::macro::window::WindowPort {
    Q_OBJECT
public:
    // The command id of every status-bar pane, kept enabled.
    static constexpr std::uint32_t kPaneCommand = qel::macro::window::kPaneId;

    Q_INVOKABLE explicit CCWSysCallView(QWidget* parent = nullptr);
    ~CCWSysCallView() override;

    // Adds both scroll bars, hidden until a program gives one a range.
    void PreCreateWindow();
    void OnDraw(QPainter* painter) override;

    qel::macro::window::CustomViewModel* Model() const { return model_.get(); }
    const QImage& BackingStore() const { return canvas_.image(); }
    QStatusBar* StatusBar() const { return statusBar_; }
    // The widget that shows a control.
    QWidget* ControlWidget(std::uint32_t handle) const;
    // The frame of the view; null outside one.
    QWidget* Frame() const;

    // --- WindowPort ---
    qel::macro::window::Canvas& canvas() override { return canvas_; }
    qel::macro::window::CanvasRect clientRect() override;
    void schedulePaint() override;
    void setCaption(const std::string& text) override;
    void controlAdded(std::uint32_t handle) override;
    void controlChanged(std::uint32_t handle) override;
    void controlInvalidated(std::uint32_t handle) override;
    void scrollBarsChanged() override;
    void statusBarChanged() override;
    void timersChanged() override;
    void post(std::function<void()> call) override;
    void beep() override;
    void say(const std::string& text) override;
    bool moveFrame(int x, int y) override;
    bool sizeFrame(int width, int height) override;
    std::optional<qel::macro::window::CanvasRect> controlGeometry(std::uint32_t handle,
                                                          qel::macro::window::GeometryQuery query) override;

protected:
    // Made by customview once it has the program's engine.
    std::shared_ptr<qel::macro::window::CustomViewModel> model_;
    void resizeEvent(QResizeEvent* event) override;
    // Code 4 runs from here, never from the paint handler.
    virtual void deliverPaint();

private:
    void syncControl(std::uint32_t handle, const qel::macro::window::Control& control);
    void connectControl(std::uint32_t handle, QWidget* widget, const qel::macro::window::Control& control);
    void notify(std::uint32_t handle, std::uint32_t notification);
    void onScrollAction(bool horizontal, int action);
    void onThumbReleased(bool horizontal);
    void showBar(QScrollBar* bar, const qel::macro::window::ScrollRange& range);

    qel::macro::window::QtCanvas canvas_;
    std::map<std::uint32_t, QPointer<QWidget>> widgets_;
    // While the widgets are set from their models, their signals are not
    // the person's doing.
    bool syncing_ = false;
    bool paintQueued_ = false;
    QPointer<QStatusBar> statusBar_;
    std::uint32_t statusGeneration_ = 0;
    QTimer timer_;
    int trackedPosition_[2] = {0, 0};
};
