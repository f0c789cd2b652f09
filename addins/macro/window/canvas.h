// What a custom window draws on: the backing store of the window, reached
// without a toolkit. The desktop paints into an image the window copies on
// exposure; tests record the calls.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::macro::window {

struct CanvasPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CanvasPoint&) const = default;
};

// Left and top inside, right and bottom outside, as the programs give them.
struct CanvasRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CanvasRect&) const = default;
};

// A font by face index (0 to 5), height (positive: cell height, negative:
// character height, 0: the default) and weight and slant.
struct CanvasFont {
    int face = 0;
    int height = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const CanvasFont&) const = default;
};

struct FontMetrics {
    int averageWidth = 0;
    // Height plus external leading: one line of text.
    int lineHeight = 0;
};

// Colours as 0x00BBGGRR.
struct TextStyle {
    std::uint32_t text = 0;
    std::uint32_t background = 0xFFFFFF;
    bool opaque = true;
    CanvasFont font;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual FontMetrics measure(const CanvasFont& font) = 0;
    // Fills the whole store with white.
    virtual void erase() = 0;
    virtual void fillRect(const CanvasRect& rect, std::uint32_t colour) = 0;
    // One pixel wide, inside the rectangle.
    virtual void frameRect(const CanvasRect& rect, std::uint32_t colour) = 0;
    virtual void invertRect(const CanvasRect& rect) = 0;
    virtual void line(CanvasPoint from, CanvasPoint to, std::uint32_t pen) = 0;
    // Counter-clockwise from the ray to `start` to the ray to `end`.
    virtual void arc(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen) = 0;
    virtual void pie(const CanvasRect& bounds, CanvasPoint start, CanvasPoint end, std::uint32_t pen,
                     std::uint32_t brush) = 0;
    // Program texts are bytes drawn as UTF-8; the upper left corner at `at`.
    virtual void text(CanvasPoint at, std::string_view bytes, const TextStyle& style) = 0;
    // The text from the rectangle's upper left corner, clipped to it, the
    // rectangle's background filled when opaque.
    virtual void textInRect(const CanvasRect& rect, std::string_view bytes, const TextStyle& style) = 0;
};

}  // namespace qel::macro::window
