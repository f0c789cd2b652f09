/*
 * Edits a whole file as plain text and reports to its view through signals. LoadFile and SaveFile
 * convert between the local 8-bit encoding and the document, and both keep the path only on
 * success. FindText works on one line at a time and shows a hit through ShowSelection, and the
 * selection left there is where the next search starts. Shortcut and menu commands are not carried
 * out here: they go out as command ids for the receiver to handle.
 */
#include "host/srcwin/source_edit_ctrl.h"

#include "host/frame/controls/colour_ref.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/str_find.h"
#include "platform/system/atomic_file_write.h"
#include "platform/system/regular_file.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace cmd = qel::srcwin::cmd;

namespace {

// Longer lines are cut to this many bytes before matching, so a match that runs past them is not
// found.
constexpr int kLongestSearchedLine = 255;

}  // namespace

SourceEditCtrl::SourceEditCtrl(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QString::number(kControlId));
    // Without wrapping each line takes one row, so the vertical scroll bar's value can serve as a
    // line number in FirstVisibleLine and ScrollToLine.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed != 0 || added != 0) emit modifiedText(1);
    });
}

int SourceEditCtrl::LoadFile(const std::string& path) {
    std::string reason;
    qel::system::UniqueFd fd = qel::system::openRegularFile(path, reason);
    QFile file;
    // The descriptor changes owner only when the QFile has opened it. If that fails, fd still
    // holds it and closes it on return, which is why the release comes after this test.
    if (!fd || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return 0;
    fd.release();  // the QFile closes it now
    const QByteArray bytes = file.readAll();
    setPlainText(QString::fromLocal8Bit(bytes));
    path_ = path;
    return 1;
}

int SourceEditCtrl::SaveFile(const std::string& path) {
    QByteArray bytes = toPlainText().toLocal8Bit();
    // A last line without a newline gets one in the file, though not in the editor; an empty text
    // stays an empty file.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes.append('\n');
    const qel::system::FileWriteResult written = qel::system::writeFileContents(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        qel::system::OtherFiles::Refused);
    lastError_ = written.error;
    if (!written) return 0;
    path_ = path;
    return 1;
}

void SourceEditCtrl::SetFont(const QFont& font) {
    // The tab width in characters has to be worked out before the font changes, since the stop
    // distance is kept in pixels. Stops of 64 pixels with an 8-pixel space are 8 characters, and a
    // new font with a 10-pixel space then gets 80 pixels. A space of no width falls back to 8.
    const int tabWidth = fontMetrics().horizontalAdvance(QLatin1Char(' ')) > 0
                             ? int(tabStopDistance() / fontMetrics().horizontalAdvance(QLatin1Char(' ')))
                             : 8;
    setFont(font);
    document()->setDefaultFont(font);
    SetTabStops(std::max(1, tabWidth));
}

void SourceEditCtrl::SetTabStops(int width) {
    setTabStopDistance(std::max(1, width) * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

std::uint32_t SourceEditCtrl::SetTextColor(std::uint32_t color) {
    const std::uint32_t previous = textColor_;
    textColor_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, qel::host::colourFromRef(color));
    setPalette(p);
    return previous;
}

void SourceEditCtrl::SetBackColor(std::uint32_t color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, qel::host::colourFromRef(color));
    setPalette(p);
}

int SourceEditCtrl::PosToLineCol(int position, int* line, int* column) const {
    const QTextBlock block = document()->findBlock(position);
    if (line) *line = block.blockNumber();
    if (column) *column = position - block.position() + 1;
    return block.position();
}

void SourceEditCtrl::ShowSelection(int start, int end) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    // Keeping the anchor at start puts the caret at end, so after a hit the caret stands behind
    // the match.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

int SourceEditCtrl::FirstVisibleLine() const { return verticalScrollBar()->value(); }

void SourceEditCtrl::ScrollToLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 0, std::max(0, blockCount() - 1)));
    QTextCursor cursor(block);
    // Setting the cursor may itself scroll the view to show the caret, so the scroll bars are set
    // after it. The line number is clamped to the document first.
    setTextCursor(cursor);
    verticalScrollBar()->setValue(block.blockNumber());
    horizontalScrollBar()->setValue(0);
}

int SourceEditCtrl::FindText(const std::string& pattern, std::int32_t flags, bool forward) {
    const QTextCursor cursor = textCursor();
    const int s = cursor.anchor();
    const int e = cursor.position();
    // The search works from the selection's lower end whichever way it was dragged: n is its
    // length and c, below, its 0-based column. Neither direction wraps round; the search returns 0
    // at the document's last or first line.
    const int n = std::abs(e - s);
    int line = 0;
    int column = 0;
    PosToLineCol(std::min(s, e), &line, &column);
    const int c = column - 1;
    const auto lineText = [this](int number) {
        std::string text = document()->findBlockByNumber(number).text().toLocal8Bit().toStdString();
        if (text.size() > std::size_t(kLongestSearchedLine)) text.resize(kLongestSearchedLine);
        return text;
    };
    std::int32_t start = 0;
    std::int32_t length = 0;
    if (forward) {
        for (int l = line; l < blockCount(); ++l) {
            const std::string text = lineText(l);
            // On the first line the search starts one character after the selection's start. That
            // passes over the present match but still finds one overlapping it: with "aa" selected
            // at the start of "aaa", the next hit is at index 1.
            const std::size_t from = l == line ? std::min<std::size_t>(std::size_t(c + 1), text.size()) : 0;
            if (CStrFind().FindString(std::string_view(text).substr(from), pattern, flags, &start, &length)) {
                const int at = document()->findBlockByNumber(l).position() + int(from) + start;
                ShowSelection(at, at + length);
                return 1;
            }
        }
        return 0;
    }
    // Searching backward is done by reversing both pattern and line, so the first hit in the
    // reversed text is the last one in the line.
    const std::string reversedPattern(pattern.rbegin(), pattern.rend());
    int l = line;
    // At column 0 the search moves straight to the line above, and on the first line there is
    // nothing before it.
    if (c - 1 < 0) {
        if (line == 0) return 0;
        --l;
    }
    for (; l >= 0; --l) {
        std::string text = lineText(l);
        // The text is cut one character short of the selection's end, which excludes the present
        // match but keeps overlapping ones. A selection of 3 at column 4 leaves 6 characters,
        // while that match would need 7.
        if (l == line) text.resize(std::min<std::size_t>(std::size_t(std::max(c - 1 + n, 0)), text.size()));
        const std::string reversed(text.rbegin(), text.rend());
        if (CStrFind().FindString(reversed, reversedPattern, flags, &start, &length)) {
            // This turns the reversed offset back: in 10 characters, a hit at reversed index 2 of
            // length 3 starts at index 5.
            const int at = document()->findBlockByNumber(l).position() + int(text.size()) - start - length;
            ShowSelection(at, at + length);
            return 1;
        }
    }
    return 0;
}

void SourceEditCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        emit command(cmd::kFind);
        return;
    }
    // The base class handles the event first, so a receiver of caretMoved reads the new position.
    // The mouse handlers keep the same order.
    QPlainTextEdit::keyPressEvent(event);
    emit caretMoved();
}

void SourceEditCtrl::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    emit caretMoved();
}

void SourceEditCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    emit caretMoved();
}

void SourceEditCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    emit caretMoved();
}

void SourceEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto add = [this](QMenu* to, std::uint32_t id, const char* text) {
        QAction* action = to->addAction(QString::fromLatin1(text));
        // The id is captured by value because the action fires after add has returned.
        connect(action, &QAction::triggered, this, [this, id] { emit command(id); });
    };
    add(&menu, cmd::kCopy, "&Copy");
    add(&menu, cmd::kPaste, "&Paste");
    add(&menu, cmd::kCut, "Cu&t");
    add(&menu, cmd::kDelete, "&Delete");
    add(&menu, cmd::kUndo, "&Undo");
    menu.addSeparator();
    add(&menu, cmd::kFind, "F&ind");
    menu.addSeparator();
    add(&menu, cmd::kFont, "&Font");
    add(&menu, cmd::kTab, "&Tab");
    menu.addSeparator();
    QMenu* edit = menu.addMenu(QStringLiteral("Edit"));
    add(edit, cmd::kEditOn, "On");
    add(edit, cmd::kEditSave, "Save");
    add(edit, cmd::kEditSaveAs, "Save As...");
    add(edit, cmd::kEditSaveAll, "Save All");
    menu.exec(event->globalPos());
}
