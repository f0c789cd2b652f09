// The edit family (INT 230-254). An unknown handle answers 0.
#include "addins/macro/window/control_call.h"

namespace qel::macro::window {
namespace {

// Turns a control's height into a count of text lines for a page scroll: a control 100 high gives
// 6 lines.
constexpr std::int32_t kLineHeight = 16;

}  // namespace

std::uint32_t CW_CreateEdit(WindowCall& call) { return createControlFromArguments(call, ControlKind::Edit); }

// The queries of this family share one shape: editOf gives the model behind the handle, or null,
// which ends the call with 0. Since 0 is also a valid answer here, a program cannot tell an
// unknown handle from an edit control with nothing to undo.
std::uint32_t CW_EditCanUndo(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->canUndo()) : 0;
}

std::uint32_t CW_EditEmptyUndoBuffer(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    edit->emptyUndoBuffer();
    return 1;
}

std::uint32_t CW_EditFmtLines(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->fmtLines(call.sarg(1))) : 0;
}

std::uint32_t CW_EditGetFirstVisibleLine(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->getFirstVisibleLine()) : 0;
}

std::uint32_t CW_EditGetLine(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // The program's count is capped at kMaxLineBuffer before the line is fetched, so a huge or
    // negative number read as unsigned cannot ask for more.
    const std::size_t maximum = std::min<std::size_t>(call.arg(3), kMaxLineBuffer);
    const std::string line = edit->getLine(call.sarg(1), maximum);
    // An empty result writes nothing, not even a terminator, so the program has to go by the
    // returned count and not by its buffer.
    if (!line.empty()) call.putText(call.arg(2), line, line.size() + 1);
    return std::uint32_t(line.size());
}

std::uint32_t CW_EditGetLineCount(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->getLineCount()) : 0;
}

std::uint32_t CW_EditGetModify(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->getModify()) : 0;
}

std::uint32_t CW_EditGetRect(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::Edit);
    if (!control) return 0;
    // The fallback is the control's own extent moved to the origin: a control from 10,20 to 110,70
    // gives 0,0,100,50.
    CanvasRect rect{0, 0, control->rect.right - control->rect.left, control->rect.bottom - control->rect.top};
    // A rectangle set by the program wins, then the one the widget reports; the fallback stays
    // only when neither exists.
    if (const auto& set = control->edit->formattingRect()) rect = {set->left, set->top, set->right, set->bottom};
    else if (auto shown = call.view().port().controlGeometry(call.arg(0), GeometryQuery::EditFormattingRect)) rect = *shown;
    putRect(call, rect);
    return 1;
}

std::uint32_t CW_EditGetSel(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // An address of 0 means that the program does not want this value. The two words carry offsets
    // over 65,535, for which the packed answer is -1.
    if (const std::uint32_t start = call.arg(1)) call.putWord(start, edit->selectionStart());
    if (const std::uint32_t end = call.arg(2)) call.putWord(end, edit->selectionEnd());
    return answer(edit->getSel());
}

std::uint32_t CW_EditLimitText(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // The setters keep this order: the model changes first and changed follows, so that the widget
    // takes over the new state and not the old one.
    edit->limitText(call.arg(1));
    changed(call);
    return 1;
}

std::uint32_t CW_EditLineFromChar(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->lineFromChar(call.sarg(1))) : 0;
}

std::uint32_t CW_EditLineIndex(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->lineIndex(call.sarg(1))) : 0;
}

std::uint32_t CW_EditLineLength(WindowCall& call) {
    EditModel* edit = editOf(call);
    return edit ? answer(edit->lineLength(call.sarg(1))) : 0;
}

std::uint32_t CW_EditLineScroll(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    const std::int32_t result = edit->lineScroll(call.sarg(1), call.sarg(2));
    changed(call);
    return answer(result);
}

std::uint32_t CW_EditReplaceSel(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    edit->replaceSel(call.text(1));
    changed(call);
    return 1;
}

std::uint32_t CW_EditScroll(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::Edit);
    if (!control) return 0;
    // At least one line, so a control lower than a line still scrolls by page: a height of 40
    // gives 2, a height of 10 gives 0 and is raised to 1.
    const std::int32_t page = std::max((control->rect.bottom - control->rect.top) / kLineHeight, 1);
    const std::int32_t result = control->edit->scroll(call.arg(1), page);
    changed(call);
    return answer(result);
}

std::uint32_t CW_EditSetModify(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    edit->setModify(call.arg(1) != 0);
    return 1;
}

std::uint32_t CW_EditSetPasswordChar(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // Only the low byte is kept, so 0x12A becomes 0x2A, an asterisk.
    edit->setPasswordChar(static_cast<char>(call.arg(1)));
    changed(call);
    return 1;
}

std::uint32_t CW_EditSetReadOnly(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    const std::int32_t result = edit->setReadOnly(call.arg(1) != 0);
    changed(call);
    return notZero(result);
}

std::uint32_t CW_EditSetRect(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // The four edges arrive as separate signed arguments in the order left, top, right, bottom,
    // not as the address of a rectangle.
    edit->setRect({call.sarg(1), call.sarg(2), call.sarg(3), call.sarg(4)});
    changed(call);
    return 1;
}

std::uint32_t CW_EditSetRectNP(WindowCall& call) { return CW_EditSetRect(call); }

std::uint32_t CW_EditSetSel(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // Read as signed, so that 0xFFFFFFFF arrives as -1, a value with a meaning of its own in
    // EM_SETSEL.
    edit->setSel(call.sarg(1), call.sarg(2));
    changed(call);
    return 1;
}

std::uint32_t CW_EditSetTabStops(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    const std::int32_t result = edit->setTabStops(tabStopsFrom(call, call.arg(1), call.arg(2)));
    changed(call);
    return answer(result);
}

std::uint32_t CW_EditUndo(WindowCall& call) {
    EditModel* edit = editOf(call);
    if (!edit) return 0;
    // The widget is told even when the model had nothing to undo; the answer alone shows the
    // difference.
    const std::int32_t result = edit->undo();
    changed(call);
    return answer(result);
}

}  // namespace qel::macro::window
