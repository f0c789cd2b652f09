// Windows by handle, the frame, scroll bars, the status bar and timers
// (INT 216-227, 306-310).
#include "addins/macro/window/window_services.h"

#include <algorithm>

namespace qel::macro::window {
namespace {

// Bounds are stored one higher than the program gives them, so 0 to 100 is kept as 1 to 101. The
// position is then pulled into the new range: a stored 150 becomes 101. The bounds go through min
// and max because a program may give them reversed, and std::clamp needs its lower bound first.
void setRange(ScrollRange& bar, std::int32_t minimum, std::int32_t maximum) {
    bar.minimum = minimum + 1;
    bar.maximum = maximum + 1;
    bar.position = std::clamp(bar.position, std::min(bar.minimum, bar.maximum), std::max(bar.minimum, bar.maximum));
}

// Adds the same one as setRange: with a range of 0 to 100, position 50 is stored as 51 and 500 as
// 101. The clamp uses the range of the moment, so a program has to set a wider range before a
// position that needs it.
void setPosition(ScrollRange& bar, std::int32_t position) {
    bar.position = std::clamp(position + 1, std::min(bar.minimum, bar.maximum), std::max(bar.minimum, bar.maximum));
}

}  // namespace

std::uint32_t CW_Invalidate(WindowCall& call) {
    const std::uint32_t handle = call.arg(0);
    if (!call.view().control(handle)) return 0;
    // Only the repaint request goes out; the control's state stays as it is, so controlChanged is
    // not called.
    call.view().port().controlInvalidated(handle);
    return 1;
}

std::uint32_t CW_ShowWindow(WindowCall& call) {
    const std::uint32_t handle = call.arg(0);
    Control* control = call.view().control(handle);
    if (!control) return 0;
    control->visible = call.arg(1) != 0;
    call.view().controlChanged(handle);
    return 1;
}

std::uint32_t CW_SetTitle(WindowCall& call) {
    call.view().port().setCaption(call.text(0));
    return 1;
}

std::uint32_t CW_EnableWindow(WindowCall& call) {
    const std::uint32_t handle = call.arg(0);
    Control* control = call.view().control(handle);
    if (!control) return 0;
    control->enabled = call.arg(1) != 0;
    call.view().controlChanged(handle);
    return 1;
}

std::uint32_t CW_CreateButton(WindowCall& call) {
    // The third and fourth arguments are the right and bottom edges, not a width and a height.
    const CanvasRect rect{call.sarg(0), call.sarg(1), call.sarg(2), call.sarg(3)};
    // A push button is visible and has no border of its own.
    return call.view().createControl(ControlKind::Button, rect, WS_BORDER, call.arg(5), call.text(4));
}

std::uint32_t CW_SetHScrollRange(WindowCall& call) {
    setRange(call.view().horizontal, call.sarg(0), call.sarg(1));
    call.view().scrollBarsChanged();
    return 1;
}

std::uint32_t CW_SetHScrollPos(WindowCall& call) {
    setPosition(call.view().horizontal, call.sarg(0));
    call.view().scrollBarsChanged();
    return 1;
}

std::uint32_t CW_SetVScrollRange(WindowCall& call) {
    setRange(call.view().vertical, call.sarg(0), call.sarg(1));
    call.view().scrollBarsChanged();
    return 1;
}

std::uint32_t CW_SetVScrollPos(WindowCall& call) {
    setPosition(call.view().vertical, call.sarg(0));
    call.view().scrollBarsChanged();
    return 1;
}

std::uint32_t CW_CreateStatusBar(WindowCall& call) {
    const std::uint32_t panes = call.arg(0);
    // Too many panes are refused outright, before the present status bar is touched.
    if (panes > kMaxPanes) return 0;
    call.view().createStatusBar(panes);
    return 1;
}

std::uint32_t CW_SetPaneInfo(WindowCall& call) {
    auto& panes = call.view().panes();
    const std::uint32_t index = call.arg(0);
    // The index is unsigned, so a negative one fails here too. An empty list refuses every index,
    // so the panes must be created before they are described.
    if (index >= panes.size()) return 0;
    panes[index].id = kPaneId;
    panes[index].style = call.arg(1);
    // A width out of range is pulled to the nearest bound and the call still succeeds: -5 becomes
    // 0. CW_SizeFrame refuses such values instead.
    panes[index].width = std::clamp(call.sarg(2), 0, kMaxFrameExtent);
    call.view().port().statusBarChanged();
    return 1;
}

std::uint32_t CW_SetPaneText(WindowCall& call) {
    auto& panes = call.view().panes();
    const std::uint32_t index = call.arg(0);
    if (index >= panes.size()) return 0;
    panes[index].text = call.text(1);
    call.view().port().statusBarChanged();
    return 1;
}

std::uint32_t CW_SetTimer(WindowCall& call) { return call.view().setTimer(call.arg(0), call.arg(1)) ? 1 : 0; }

std::uint32_t CW_KillTimer(WindowCall& call) { return call.view().killTimer(call.arg(0)) ? 1 : 0; }

std::uint32_t CW_SetWindowText(WindowCall& call) {
    const std::uint32_t handle = call.arg(0);
    Control* control = call.view().control(handle);
    if (!control) return 0;
    std::string text = call.text(1);
    // The text goes to the model that owns it; only a control without an edit or combo model keeps
    // it as a caption. For an edit control this also drops the undo step and the modify flag.
    if (control->edit) control->edit->setText(std::move(text));
    else if (control->combo) control->combo->setText(std::move(text));
    else control->caption = std::move(text);
    call.view().controlChanged(handle);
    return 1;
}

std::uint32_t CW_MoveFrame(WindowCall& call) { return call.view().port().moveFrame(call.sarg(0), call.sarg(1)) ? 1 : 0; }

std::uint32_t CW_SizeFrame(WindowCall& call) {
    const std::int32_t width = call.sarg(0);
    const std::int32_t height = call.sarg(1);
    // Checked as signed numbers, so a negative size fails instead of turning into a huge one; 0 is
    // let through.
    if (width < 0 || height < 0 || width > kMaxFrameExtent || height > kMaxFrameExtent) return 0;
    return call.view().port().sizeFrame(width, height) ? 1 : 0;
}

}  // namespace qel::macro::window
