/*
 * Translates between Qt's flags and the numeric bits the view hooks use, by plain tests without
 * state. Sets of flags become sets of bits, but the way back to Qt yields a single action, so
 * there the order of the tests decides.
 */
#include "host/frame/views/drop_effects.h"

namespace qel::host {

std::uint32_t keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t state = 0;
    if (buttons & Qt::LeftButton) state |= kKeyLeftButton;
    if (buttons & Qt::RightButton) state |= kKeyRightButton;
    if (buttons & Qt::MiddleButton) state |= kKeyMiddleButton;
    if (modifiers & Qt::ShiftModifier) state |= kKeyShift;
    if (modifiers & Qt::ControlModifier) state |= kKeyControl;
    if (modifiers & Qt::AltModifier) state |= kKeyAlt;
    return state;
}

std::uint32_t dropEffectOf(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return kDropEffectCopy;
    case Qt::MoveAction: return kDropEffectMove;
    case Qt::LinkAction: return kDropEffectLink;
    // Qt::IgnoreAction lands here, as does any action without a number of its own.
    default: return kDropEffectNone;
    }
}

std::uint32_t dropEffectsOf(Qt::DropActions actions) {
    std::uint32_t effects = 0;
    if (actions & Qt::CopyAction) effects |= kDropEffectCopy;
    if (actions & Qt::MoveAction) effects |= kDropEffectMove;
    if (actions & Qt::LinkAction) effects |= kDropEffectLink;
    return effects;
}

Qt::DropAction dropActionOf(std::uint32_t effect) {
    // Tested first, so scrolling combined with copy still refuses the drop. After it move wins
    // over copy, and copy over link: an effect of 3 gives Qt::MoveAction.
    if (effect & kDropEffectScroll) return Qt::IgnoreAction;
    if (effect & kDropEffectMove) return Qt::MoveAction;
    if (effect & kDropEffectCopy) return Qt::CopyAction;
    if (effect & kDropEffectLink) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

}  // namespace qel::host
