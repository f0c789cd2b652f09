// An edit control as a program talks to it: its text as bytes, lines
// separated by CR LF in a multi-line control, character indexes counted in
// bytes, a selection, a one-step undo, a modify flag and a length limit.
// The members answer the EM_ messages as the window system does; the
// widget on the screen mirrors this state and reports the person's typing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::macro::window {

struct EditRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class EditModel {
public:
    // The default limit of the text a person may type.
    static constexpr std::uint32_t kDefaultLimit = 32767;
    static constexpr std::uint32_t kLargestLimit = 0x7FFFFFFE;

    explicit EditModel(std::uint32_t style);

    bool multiLine() const { return multiLine_; }
    bool readOnly() const { return readOnly_; }
    const std::string& text() const { return text_; }
    std::uint32_t selectionStart() const { return selStart_; }
    std::uint32_t selectionEnd() const { return selEnd_; }
    std::uint32_t limit() const { return limit_; }
    char passwordChar() const { return password_; }
    std::int32_t firstVisibleLine() const { return firstVisible_; }
    const std::vector<std::int32_t>& tabStops() const { return tabStops_; }
    const std::optional<EditRect>& formattingRect() const { return rect_; }

    // The window text: replaces everything, empties the undo buffer and
    // clears the modify flag.
    void setText(std::string text);
    // What the person typed: the new text with the caret, undoable and
    // marking the text modified. False (nothing changed) beyond the limit.
    bool userEdit(std::string text, std::uint32_t caret);
    void userSelect(std::uint32_t start, std::uint32_t end);
    // The widget scrolled: its first visible line.
    void userScrolled(std::int32_t line) { firstVisible_ = line; }

    // --- EM_ members; each returns the control's answer ---
    std::int32_t canUndo() const { return undo_ ? 1 : 0; }
    void emptyUndoBuffer() { undo_.reset(); }
    std::int32_t fmtLines(std::int32_t addEol);
    std::int32_t getFirstVisibleLine() const { return multiLine_ ? firstVisible_ : 0; }
    // The line's characters (without its CR LF), at most `maximum` of them.
    std::string getLine(std::int32_t line, std::size_t maximum) const;
    std::int32_t getLineCount() const;
    std::int32_t getModify() const { return modified_ ? 1 : 0; }
    // Start and end in the low and high halves, -1 when either is over 65,535.
    std::int32_t getSel() const;
    void limitText(std::uint32_t limit);
    std::int32_t lineFromChar(std::int32_t index) const;
    std::int32_t lineIndex(std::int32_t line) const;
    std::int32_t lineLength(std::int32_t index) const;
    std::int32_t lineScroll(std::int32_t columns, std::int32_t lines);
    void replaceSel(const std::string& text);
    // The lines scrolled in the low half and 1 in the high one; 0 in a
    // single-line control or for an unknown action.
    std::int32_t scroll(std::uint32_t action, std::int32_t pageLines);
    void setModify(bool modified) { modified_ = modified; }
    void setPasswordChar(char c);
    std::int32_t setReadOnly(bool readOnly);
    void setRect(const EditRect& rect);
    void setSel(std::int32_t start, std::int32_t end);
    std::int32_t setTabStops(const std::vector<std::int32_t>& stops);
    std::int32_t undo();

private:
    struct Snapshot {
        std::string text;
        std::uint32_t selStart, selEnd;
    };
    // Start offsets of every line.
    std::vector<std::uint32_t> lineStarts() const;
    std::uint32_t lineEnd(std::uint32_t start) const;
    std::int32_t lineOf(std::uint32_t index) const;
    std::int32_t lastLine() const { return getLineCount() - 1; }
    void keepForUndo();
    std::uint32_t clampIndex(std::int64_t index) const;

    bool multiLine_;
    bool readOnly_;
    std::string text_;
    std::uint32_t selStart_ = 0;
    std::uint32_t selEnd_ = 0;
    bool modified_ = false;
    std::optional<Snapshot> undo_;
    std::uint32_t limit_ = kDefaultLimit;
    char password_ = 0;
    bool softBreaks_ = false;
    std::int32_t firstVisible_ = 0;
    std::vector<std::int32_t> tabStops_;
    std::optional<EditRect> rect_;
};

}  // namespace qel::macro::window
