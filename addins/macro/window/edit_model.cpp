/*
 * Holds the state of an edit control apart from any widget: text, selection, one undo step, limit
 * and first visible line. Positions are byte offsets into text_, and line numbers are worked out
 * anew from the line breaks on each query, so no line table can go stale. The selection stays
 * ordered and within the text, which the line queries and replaceSel rely on. User edits and
 * replaceSel save a snapshot before they change the text, while setText discards it.
 */
#include "addins/macro/window/edit_model.h"

#include "addins/macro/window/window_tables.h"

#include <algorithm>

namespace qel::macro::window {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::uint32_t kHalfMask = 0xFFFF;

}  // namespace

EditModel::EditModel(std::uint32_t style)
    : multiLine_((style & ES_MULTILINE) != 0), readOnly_((style & ES_READONLY) != 0) {
    // A multi-line control ignores the password style, as setPasswordChar does later.
    if ((style & ES_PASSWORD) && !multiLine_) password_ = '*';
}

// A negative index means the end, not the start: in a text of 5 bytes, -1 becomes 5. That is how
// setSel(0, -1) selects everything.
std::uint32_t EditModel::clampIndex(std::int64_t index) const {
    if (index < 0 || index > std::int64_t(text_.size())) return std::uint32_t(text_.size());
    return std::uint32_t(index);
}

std::vector<std::uint32_t> EditModel::lineStarts() const {
    std::vector<std::uint32_t> starts{0};
    if (!multiLine_) return starts;
    for (std::size_t at = text_.find(kLineBreak); at != std::string::npos; at = text_.find(kLineBreak, at + 2))
        starts.push_back(std::uint32_t(at + kLineBreak.size()));
    return starts;
}

// The end excludes the line break, so lengths and copied lines do not count it.
std::uint32_t EditModel::lineEnd(std::uint32_t start) const {
    if (!multiLine_) return std::uint32_t(text_.size());
    const std::size_t end = text_.find(kLineBreak, start);
    return std::uint32_t(end == std::string::npos ? text_.size() : end);
}

std::int32_t EditModel::lineOf(std::uint32_t index) const {
    const auto starts = lineStarts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), index);
    return std::int32_t(after - starts.begin()) - 1;
}

void EditModel::keepForUndo() { undo_ = Snapshot{text_, selStart_, selEnd_}; }

void EditModel::setText(std::string text) {
    text_ = std::move(text);
    selStart_ = selEnd_ = 0;
    undo_.reset();
    modified_ = false;
    firstVisible_ = 0;
}

bool EditModel::userEdit(std::string text, std::uint32_t caret) {
    // A text already over the limit may still shrink. With a limit of 10 and 15 bytes present, an
    // edit to 14 is taken and one to 16 is refused.
    if (text.size() > limit_ && text.size() > text_.size()) return false;
    keepForUndo();
    text_ = std::move(text);
    selStart_ = selEnd_ = clampIndex(caret);
    modified_ = true;
    return true;
}

void EditModel::userSelect(std::uint32_t start, std::uint32_t end) {
    selStart_ = clampIndex(std::min(start, end));
    selEnd_ = clampIndex(std::max(start, end));
}

std::int32_t EditModel::fmtLines(std::int32_t addEol) {
    if (!multiLine_) return 0;
    softBreaks_ = addEol != 0;
    return softBreaks_ ? 1 : 0;
}

std::string EditModel::getLine(std::int32_t line, std::size_t maximum) const {
    // A line that does not exist gives the same empty text as an empty line.
    if (line < 0 || line > lastLine()) return {};
    const std::uint32_t start = lineStarts()[std::size_t(line)];
    const std::uint32_t end = lineEnd(start);
    return text_.substr(start, std::min<std::size_t>(end - start, maximum));
}

std::int32_t EditModel::getLineCount() const { return std::int32_t(lineStarts().size()); }

std::int32_t EditModel::getSel() const {
    // Both ends must fit in 16 bits to be packed, the start in the low half: 3 to 7 gives 7 *
    // 65536 + 3 = 458755.
    if (selStart_ > kHalfMask || selEnd_ > kHalfMask) return -1;
    return std::int32_t(selStart_ | (selEnd_ << 16));
}

// Zero asks for the largest limit. Text that is already longer is not cut.
void EditModel::limitText(std::uint32_t limit) { limit_ = limit == 0 ? kLargestLimit : limit; }

std::int32_t EditModel::lineFromChar(std::int32_t index) const {
    if (!multiLine_) return 0;
    if (index < 0) return lineOf(selStart_);
    return lineOf(clampIndex(index));
}

std::int32_t EditModel::lineIndex(std::int32_t line) const {
    // A negative line means the one where the selection ends, whereas lineFromChar takes the one
    // where it starts.
    if (line < 0) line = lineOf(selEnd_);
    if (line > lastLine()) return -1;
    return std::int32_t(lineStarts()[std::size_t(line)]);
}

std::int32_t EditModel::lineLength(std::int32_t index) const {
    if (!multiLine_) return std::int32_t(text_.size());
    if (index < 0) {
        // The characters of the selection's lines that are not selected.
        const auto starts = lineStarts();
        const std::uint32_t first = starts[std::size_t(lineOf(selStart_))];
        const std::uint32_t last = lineEnd(starts[std::size_t(lineOf(selEnd_))]);
        // With "hello" and the selection 1 to 3, one byte lies before it and two after, so the
        // result is 3.
        return std::int32_t((selStart_ - first) + (last - selEnd_));
    }
    if (std::size_t(index) > text_.size()) return 0;
    const std::uint32_t start = lineStarts()[std::size_t(lineOf(std::uint32_t(index)))];
    return std::int32_t(lineEnd(start) - start);
}

std::int32_t EditModel::lineScroll(std::int32_t, std::int32_t lines) {
    if (!multiLine_) return 0;
    firstVisible_ = std::clamp(firstVisible_ + lines, 0, lastLine());
    return 1;
}

void EditModel::replaceSel(const std::string& text) {
    keepForUndo();
    std::string inserted = text;
    const std::size_t kept = text_.size() - (selEnd_ - selStart_);
    // Room is counted without the selection, which is about to go. With limit 10, 8 bytes and 2
    // selected, 6 are kept and 4 fit. With no room nothing is inserted, but the selection is still
    // removed.
    if (kept + inserted.size() > limit_) inserted.resize(limit_ > kept ? limit_ - kept : 0);
    text_.replace(selStart_, selEnd_ - selStart_, inserted);
    selStart_ = selEnd_ = selStart_ + std::uint32_t(inserted.size());
    modified_ = true;
}

std::int32_t EditModel::scroll(std::uint32_t action, std::int32_t pageLines) {
    if (!multiLine_) return 0;
    std::int32_t by = 0;
    switch (action) {
        case SB_LINEUP: by = -1; break;
        case SB_LINEDOWN: by = 1; break;
        case SB_PAGEUP: by = -std::max(pageLines, 1); break;
        case SB_PAGEDOWN: by = std::max(pageLines, 1); break;
        default: return 0;
    }
    const std::int32_t before = firstVisible_;
    firstVisible_ = std::clamp(firstVisible_ + by, 0, lastLine());
    // The low half holds the lines really moved, after clamping, and the high half is 1. One line
    // up gives 0x1FFFF; at the edge, where nothing moves, it is 0x10000.
    return std::int32_t((std::uint32_t(firstVisible_ - before) & kHalfMask) | (1u << 16));
}

void EditModel::setPasswordChar(char c) {
    if (!multiLine_) password_ = c;
}

std::int32_t EditModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    return 1;
}

void EditModel::setRect(const EditRect& rect) {
    if (multiLine_) rect_ = rect;
}

void EditModel::setSel(std::int32_t start, std::int32_t end) {
    // A start of -1 drops the selection and leaves the caret at its end; the end argument is
    // ignored.
    if (start == -1) {
        selStart_ = selEnd_;
        return;
    }
    const std::uint32_t a = clampIndex(start);
    const std::uint32_t b = clampIndex(end);
    selStart_ = std::min(a, b);
    selEnd_ = std::max(a, b);
}

std::int32_t EditModel::setTabStops(const std::vector<std::int32_t>& stops) {
    if (!multiLine_) return 0;
    tabStops_ = stops;
    return 1;
}

std::int32_t EditModel::undo() {
    // With nothing to undo, a single-line control still reports success and a multi-line one does
    // not.
    if (!undo_) return multiLine_ ? 0 : 1;
    Snapshot previous = std::move(*undo_);
    // The state being left becomes the new snapshot, so a second undo brings it back.
    undo_ = Snapshot{text_, selStart_, selEnd_};
    text_ = std::move(previous.text);
    selStart_ = clampIndex(previous.selStart);
    selEnd_ = clampIndex(previous.selEnd);
    modified_ = true;
    return 1;
}

}  // namespace qel::macro::window
