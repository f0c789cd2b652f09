/*
 * Turns Qt key and mouse events into the codes, flag words and bytes that a program reads from its
 * window messages. No state is kept between events, and each result comes from the event or flags
 * passed in. The key flags build on the virtual-key code, which decides whether the extended bit
 * applies.
 */
#include "addins/macro/window/input_translation.h"

#include "addins/macro/window/window_tables.h"
#include "host/frame/shortcuts/virtual_keys.h"

namespace qel::macro::window {
namespace {

constexpr std::uint32_t kShiftKey = 0x10;
constexpr std::uint32_t kControlKey = 0x11;
constexpr std::uint32_t kAltKey = 0x12;
constexpr std::uint32_t kScanMask = 0xFF;

}  // namespace

std::uint32_t virtualKeyOf(const QKeyEvent& event) {
    // The modifier keys are answered here with their general codes, which do not tell left from
    // right, before the host's table is asked.
    switch (event.key()) {
        case Qt::Key_Shift: return kShiftKey;
        case Qt::Key_Control: return kControlKey;
        case Qt::Key_Alt: return kAltKey;
        default: break;
    }
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    return host::virtualKeyOf(static_cast<Qt::Key>(event.key()), keypad);
}

std::uint32_t keyFlagsOf(const QKeyEvent& event, bool release) {
    std::uint32_t flags = event.nativeScanCode() & kScanMask;
    const std::uint32_t key = virtualKeyOf(event);
    // A key that exists twice counts as extended when it was pressed outside the keypad, so a
    // program can tell the two apart.
    if ((event.modifiers() & Qt::KeypadModifier) == 0 && host::hasKeypadTwin(std::uint16_t(key))) flags |= KF_EXTENDED;
    if (event.modifiers() & Qt::AltModifier) flags |= KF_ALTDOWN;
    if (release || event.isAutoRepeat()) flags |= KF_REPEAT;
    if (release) flags |= KF_UP;
    return flags;
}

std::uint32_t mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t state = 0;
    if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
    if (buttons & Qt::RightButton) state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
    return state;
}

std::string typedBytes(const QKeyEvent& event) {
    // One character may give several bytes: an e with an acute accent becomes 0xC3 0xA9.
    std::string bytes = event.text().toUtf8().toStdString();
    // Delete is a command, heard as a key-down, not a character.
    std::erase(bytes, '\x7F');
    return bytes;
}

}  // namespace qel::macro::window
