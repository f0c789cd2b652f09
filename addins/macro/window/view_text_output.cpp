// The text output at the cursor and the fonts programs choose by key.
#include "addins/macro/window/custom_view_model.h"

#include <algorithm>
#include <limits>

namespace qel::macro::window {
namespace {

constexpr std::size_t kTabWidth = 8;

// Cell positions are worked out in 64 bits and pinned to the int range here, so a huge cursor
// value cannot overflow.
int clampToInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Gathers bytes into a run and draws it as one opaque strip at the cursor. Columns are counted in
// bytes, so a character of three UTF-8 bytes takes three cells.
void CustomViewModel::print(std::string_view text) {
    const TextStyle style{colours_[std::size_t(outputText)], colours_[std::size_t(outputBackground)], true, outputFont_};
    const CanvasRect client = port_->clientRect();
    std::string segment;
    // Reads the cursor at the moment it is called, so it must run before the cursor moves past the
    // segment.
    const auto draw = [&] {
        if (segment.empty()) return;
        const std::int64_t column = cursorColumn;
        const std::int64_t row = cursorRow;
        const CanvasRect rect{
            clampToInt(column * cellWidth + client.left), clampToInt(row * cellHeight + client.top),
            clampToInt(std::min<std::int64_t>(client.right, (column + std::int64_t(segment.size())) * cellWidth + client.left)),
            clampToInt((row + 1) * cellHeight + client.top)};
        port_->canvas().textInRect(rect, segment, style);
    };
    for (const char c : text) {
        if (c == '\t') {
            // The segment is not yet part of cursorColumn, so its length is added to find the real
            // column. At column 3 the tab adds 5 spaces, at column 8 a full 8.
            const std::size_t at = std::size_t(std::max(cursorColumn, 0)) + segment.size();
            segment.append(kTabWidth - at % kTabWidth, ' ');
        } else if (c == '\n') {
            draw();
            segment.clear();
            cursorColumn = 0;
            ++cursorRow;
        } else {
            segment.push_back(c);
        }
    }
    draw();
    // Only the last run counts, as each newline emptied the segment and set the column to 0.
    cursorColumn = clampToInt(std::int64_t(cursorColumn) + std::int64_t(segment.size()));
}

// Finds or makes the font for a height and a face code, then sets it both in the drawing context
// and in drawingFont_. An unknown face returns false and changes neither. Every way out passes
// doneWithContext, to pair with context().
bool CustomViewModel::selectFont(std::int32_t height, std::uint32_t code) {
    DrawingContext& drawing = context();
    // The height fills the upper 16 bits: height 20 with code 0x8001 gives 0x00148001, which is
    // face 1 in bold.
    const std::uint32_t key = (std::uint32_t(height) << 16) | code;
    auto cached = std::find_if(fontCache_.begin(), fontCache_.end(), [&](const CachedFont& f) { return f.key == key; });
    if (cached == fontCache_.end()) {
        const std::uint32_t face = code & ~(kFontBold | kFontItalic);
        if (face >= kFaces.size()) {
            doneWithContext();
            return false;
        }
        const CanvasFont made{int(face), std::clamp(height, -kMaxFontHeight, kMaxFontHeight), (code & kFontBold) != 0,
                              (code & kFontItalic) != 0};
        ++fontsMade_;
        if (fontCache_.size() >= kMaxCachedFonts) {
            // The least recently used goes, never the font in use.
            auto oldest = fontCache_.end();
            for (auto f = fontCache_.begin(); f != fontCache_.end(); ++f) {
                // Both the view's font and the context's font are passed over, as the two can
                // differ.
                if (f->font == drawingFont_ || f->font == drawing.font) continue;
                if (oldest == fontCache_.end() || f->lastUse < oldest->lastUse) oldest = f;
            }
            if (oldest != fontCache_.end()) fontCache_.erase(oldest);
        }
        fontCache_.push_back({key, made, 0});
        // Erasing and appending may move the entries, so the iterator is taken anew.
        cached = fontCache_.end() - 1;
    }
    // A running count serves as the time of use; a new entry goes in with 0 and gets its first
    // stamp here.
    cached->lastUse = ++fontUses_;
    drawing.font = cached->font;
    drawingFont_ = cached->font;
    doneWithContext();
    return true;
}

}  // namespace qel::macro::window
