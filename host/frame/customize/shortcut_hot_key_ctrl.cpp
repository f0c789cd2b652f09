/*
 * Turns a key press in the field into a hot-key code and a flag word, and shows the combination as
 * a key sequence. Both values are ready before editingFinished goes out, so a listener can read
 * them at once. Key releases are swallowed.
 */
#include "host/frame/customize/shortcut_hot_key_ctrl.h"

#include "host/frame/customize/shortcut_key_page.h"
#include "host/frame/shortcuts/virtual_keys.h"

#include <QKeyEvent>

namespace qel::host::customize {

CShortcutHotKeyCtrl::CShortcutHotKeyCtrl(QWidget* parent) : QKeySequenceEdit(parent) {}

void CShortcutHotKeyCtrl::clearKey() {
    hotKey_ = 0;
    clear();
}

void CShortcutHotKeyCtrl::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const auto key = static_cast<Qt::Key>(event->key());
    const std::uint16_t code = virtualKeyOf(key, keypad);
    // Keys with a number-pad twin share one virtual key with it; the one off the pad counts as
    // extended.
    const bool extended = hasKeypadTwin(code) && !keypad;
    keyFlags_ = ((event->nativeScanCode() & 0xFFu) << 16) | (extended ? 1u << 24 : 0u) |
                (event->isAutoRepeat() ? 1u << 30 : 0u);
    event->accept();
    // A modifier alone, or a key without a code, is no combination to bind.
    if (code == 0) return;
    std::uint32_t modifiers = 0;
    if (event->modifiers() & Qt::ShiftModifier) modifiers |= 1;
    if (event->modifiers() & Qt::ControlModifier) modifiers |= 2;
    if (event->modifiers() & Qt::AltModifier) modifiers |= 4;
    if (extended) modifiers |= 8;
    // Virtual key 0x41 with Shift and Ctrl gives modifiers 3 and the code 0x341.
    hotKey_ = hotKeyCode(code, modifiers);
    setKeySequence(QKeySequence(QKeyCombination(event->modifiers(), key)));
    emit editingFinished();
}

void CShortcutHotKeyCtrl::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

}  // namespace qel::host::customize
