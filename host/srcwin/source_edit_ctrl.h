// The editor that covers a source view in edit mode: the whole file as
// plain text, saved back through a temporary file that replaces it only
// when every byte was written. It tells its view of every change and of
// every key and click (for the caret position), and finds text with the
// view's matcher.
#pragma once

#include "platform/portable_types.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <string>

class QEL_EXPORT SourceEditCtrl : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kControlId = 0x1010;

    explicit SourceEditCtrl(QWidget* parent = nullptr);

    // 1 read (the path kept), 0 when the file cannot be opened.
    int LoadFile(const std::string& path);
    // 1 written and in place (the path kept); 0 with LastError the errno.
    int SaveFile(const std::string& path);
    int LastError() const { return lastError_; }
    const std::string& GetFilePath() const { return path_; }

    void SetFont(const QFont& font);
    // Tab stops every `width` characters of the font.
    void SetTabStops(int width);
    // Colours 0x00BBGGRR; the text colour's previous value.
    std::uint32_t SetTextColor(std::uint32_t color);
    void SetBackColor(std::uint32_t color);

    bool HasSelection() const { return textCursor().hasSelection(); }
    // The caret's character position: the end of the selection that is not
    // its anchor.
    int GetCaretPos() const { return textCursor().position(); }
    // The line (0-based) and column (1-based) of a position; the line's
    // start.
    int PosToLineCol(int position, int* line, int* column) const;
    // Selects the range and scrolls it into view.
    void ShowSelection(int start, int end);
    // Finds the pattern (flags of CStrFind) after or before the selection.
    int FindText(const std::string& pattern, std::int32_t flags, bool forward);

    int LineCount() const { return blockCount(); }
    int FirstVisibleLine() const;
    // The line (0-based) first visible, the caret at its start.
    void ScrollToLine(int line);

signals:
    // Every change of the text (1).
    void modifiedText(int modified);
    // After each key and click: the caret may have moved.
    void caretMoved();
    // A command of the context menu.
    void command(std::uint32_t id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string path_;
    std::uint32_t textColor_ = 0;
    int lastError_ = 0;
};
