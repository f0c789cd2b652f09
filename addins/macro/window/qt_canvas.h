// The backing store of a custom window: an image the services paint into
// and the view copies on exposure. Fonts by face index map to generic
// faces by style hint.
#pragma once

#include "addins/macro/window/canvas.h"

#include <QFont>
#include <QImage>

namespace qel::macro::window {

QFont fontFor(const CanvasFont& font);

class QtCanvas : public Canvas {
public:
    // White, as the store shows before anything is drawn.
    QtCanvas() { image_.fill(Qt::white); }
    // The store keeps what was drawn when it grows; it never shrinks.
    void ensureSize(QSize size);
    const QImage& image() const { return image_; }

    FontMetrics measure(const CanvasFont& font) override;
    void erase() override;
    void fillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void frameRect(const CanvasRect& rect, std::uint32_t colour) override;
    void invertRect(const CanvasRect& rect) override;
    void line(CanvasPoint from, CanvasPoint to, std::uint32_t pen) override;
    void arc(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen) override;
    void pie(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen,
             std::uint32_t brush) override;
    void text(CanvasPoint at, std::string_view bytes, const TextStyle& style) override;
    void textInRect(const CanvasRect& rect, std::string_view bytes, const TextStyle& style) override;

private:
    QImage image_{1, 1, QImage::Format_RGB32};
};

}  // namespace qel::macro::window
