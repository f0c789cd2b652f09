// The text output, the drawing services and the colours (INT 200-215,
// 311-314): they draw through the window's drawing context.
#include "addins/macro/services/macro_format.h"
#include "addins/macro/window/window_services.h"

namespace qel::macro::window {
namespace {

// Takes four arguments in a row from first. A rectangle at 0 fills arguments 0 to 3, which is why
// the colour of the rectangle services is argument 4.
CanvasRect rectFrom(WindowCall& call, int first) {
    return {call.sarg(first), call.sarg(first + 1), call.sarg(first + 2), call.sarg(first + 3)};
}

CanvasPoint pointFrom(WindowCall& call, int first) { return {call.sarg(first), call.sarg(first + 1)}; }

TextStyle styleOf(const DrawingContext& context) {
    return {context.textColour, context.backgroundColour, context.opaque, context.font};
}

// Sets a stored colour index: the previous index, or the current one when
// the new one is refused.
std::uint32_t setColourIndex(WindowCall& call, int& stored, std::uint32_t DrawingContext::*inContext) {
    CustomViewModel& view = call.view();
    const std::uint32_t index = call.arg(0);
    // A refused index changes nothing. With 2 stored, a valid 5 stores 5 and returns 2, while an
    // invalid index keeps 2 and also returns 2.
    if (!view.validColour(index)) return std::uint32_t(stored);
    const int previous = stored;
    stored = int(index);
    // The output colours pass no context member, so for them only the index is stored and the
    // drawing context is not touched.
    if (inContext) {
        // The context receives the colour itself, looked up now, while stored keeps the index that
        // the next call returns.
        view.context().*inContext = view.colours()[index];
        view.doneWithContext();
    }
    return std::uint32_t(previous);
}

}  // namespace

// Only stores the position; nothing is drawn.
std::uint32_t CW_Locate(WindowCall& call) {
    call.view().cursorColumn = call.sarg(0);
    call.view().cursorRow = call.sarg(1);
    return 1;
}

std::uint32_t CW_Print(WindowCall& call) {
    call.view().print(call.text(0));
    return 1;
}

std::uint32_t CW_Printf(WindowCall& call) {
    // The format is handed over as the raw first argument, not as text already read from it.
    call.view().print(MacroFormat(call.machine(), call.arg(0), 1).text);
    return 1;
}

std::uint32_t CW_TextOut(WindowCall& call) {
    CustomViewModel& view = call.view();
    const CanvasPoint at = pointFrom(call, 0);
    const std::string text = call.text(2);
    // Colours, opacity and font come from the context, so earlier calls to the colour, mode and
    // font services decide how this text looks.
    view.canvas().text(at, text, styleOf(view.context()));
    view.doneWithContext();
    return 1;
}

std::uint32_t CW_SetTextColor(WindowCall& call) {
    return setColourIndex(call, call.view().drawingText, &DrawingContext::textColour);
}

std::uint32_t CW_SetBkColor(WindowCall& call) {
    return setColourIndex(call, call.view().drawingBackground, &DrawingContext::backgroundColour);
}

std::uint32_t CW_SetBkMode(WindowCall& call) {
    CustomViewModel& view = call.view();
    DrawingContext& context = view.context();
    const bool wasOpaque = context.opaque;
    // Exactly 1 means opaque and any other number turns it off. The result uses the same 1 and 0,
    // so a program can restore the old mode by passing it back.
    context.opaque = call.arg(0) == 1;
    view.doneWithContext();
    return wasOpaque ? 1 : 0;
}

std::uint32_t CW_SelectFont(WindowCall& call) { return call.view().selectFont(call.sarg(0), call.arg(1)) ? 1 : 0; }

std::uint32_t CW_GetCharSize(WindowCall& call) {
    CustomViewModel& view = call.view();
    // The metrics are copied out before the context is given up, so the two writes below no longer
    // depend on it.
    const FontMetrics metrics = view.canvas().measure(view.context().font);
    view.doneWithContext();
    call.putWord(call.arg(0), std::uint32_t(metrics.averageWidth));
    call.putWord(call.arg(1), std::uint32_t(metrics.lineHeight));
    return 1;
}

std::uint32_t CW_Line(WindowCall& call) {
    CustomViewModel& view = call.view();
    const std::uint32_t colour = call.arg(4);
    // Checked before the context is taken, so a refused colour leaves both context and image
    // unchanged. The other services with a colour argument keep this order.
    if (!view.validColour(colour)) return 0;
    DrawingContext& context = view.context();
    // Unlike the rectangle and arc services, this one also leaves its colour in the context as the
    // pen.
    context.pen = view.colours()[colour];
    view.canvas().line(pointFrom(call, 0), pointFrom(call, 2), context.pen);
    view.doneWithContext();
    return 1;
}

std::uint32_t CW_FillRect(WindowCall& call) {
    CustomViewModel& view = call.view();
    const std::uint32_t colour = call.arg(4);
    if (!view.validColour(colour)) return 0;
    // The result is not needed because the colour goes straight to the canvas; the call pairs with
    // doneWithContext below.
    view.context();
    view.canvas().fillRect(rectFrom(call, 0), view.colours()[colour]);
    view.doneWithContext();
    return 1;
}

std::uint32_t CW_FrameRect(WindowCall& call) {
    CustomViewModel& view = call.view();
    const std::uint32_t colour = call.arg(4);
    if (!view.validColour(colour)) return 0;
    view.context();
    view.canvas().frameRect(rectFrom(call, 0), view.colours()[colour]);
    view.doneWithContext();
    return 1;
}

std::uint32_t CW_InvertRect(WindowCall& call) {
    CustomViewModel& view = call.view();
    view.context();
    view.canvas().invertRect(rectFrom(call, 0));
    view.doneWithContext();
    return 1;
}

// Arguments 0 to 3 are the rectangle, 4 to 7 the two points and 8 the colour.
std::uint32_t CW_Arc(WindowCall& call) {
    CustomViewModel& view = call.view();
    const std::uint32_t colour = call.arg(8);
    if (!view.validColour(colour)) return 0;
    view.context();
    view.canvas().arc(rectFrom(call, 0), pointFrom(call, 4), pointFrom(call, 6), view.colours()[colour]);
    view.doneWithContext();
    return 1;
}

std::uint32_t CW_Pie(WindowCall& call) {
    CustomViewModel& view = call.view();
    const std::uint32_t pen = call.arg(8);
    const std::uint32_t brush = call.arg(9);
    // Both colours must be valid before anything is drawn, so a bad brush does not leave an
    // outline without its filling.
    if (!view.validColour(pen) || !view.validColour(brush)) return 0;
    view.context();
    view.canvas().pie(rectFrom(call, 0), pointFrom(call, 4), pointFrom(call, 6), view.colours()[pen],
                      view.colours()[brush]);
    view.doneWithContext();
    return 1;
}

// Draws nothing itself but asks the view to invalidate; CW_Redraw differs only in the flag it
// passes.
std::uint32_t CW_Clear(WindowCall& call) {
    call.view().invalidate(true);
    return 1;
}

std::uint32_t CW_Redraw(WindowCall& call) {
    call.view().invalidate(false);
    return 1;
}

// Unlike CW_SetTextColor, this changes an index of its own and leaves the text colour of the
// drawing context alone.
std::uint32_t CW_SetOutputTextColor(WindowCall& call) { return setColourIndex(call, call.view().outputText, nullptr); }

std::uint32_t CW_SetOutputBkColor(WindowCall& call) {
    return setColourIndex(call, call.view().outputBackground, nullptr);
}

// Column 3 with cells 8 wide gives 24. A column of -1 arrives as 0xFFFFFFFF and gives 0xFFFFFFF8,
// which reads as -8 again.
std::uint32_t CW_CellToPixel(WindowCall& call) {
    const CustomViewModel& view = call.view();
    // Wrapping as the machine's own arithmetic does.
    call.putWord(call.arg(2), call.arg(0) * std::uint32_t(view.cellWidth));
    call.putWord(call.arg(3), call.arg(1) * std::uint32_t(view.cellHeight));
    return 1;
}

}  // namespace qel::macro::window
