// The virtual-key codes the shortcut-key file stores, and the Qt keys they
// stand for: the file keeps its codes so that files move between
// installations unchanged.
#pragma once

#include "host/frame/shortcuts/accel_data.h"

#include <Qt>
#include <QKeyCombination>

#include <array>
#include <cstdint>
#include <optional>

namespace qel::host {

struct VirtualKey {
    std::uint16_t code;
    Qt::Key key;
};

inline constexpr std::array kVirtualKeys{
    VirtualKey{0x08, Qt::Key_Backspace}, VirtualKey{0x09, Qt::Key_Tab},
    VirtualKey{0x0D, Qt::Key_Return},    VirtualKey{0x13, Qt::Key_Pause},
    VirtualKey{0x1B, Qt::Key_Escape},    VirtualKey{0x20, Qt::Key_Space},
    VirtualKey{0x21, Qt::Key_PageUp},    VirtualKey{0x22, Qt::Key_PageDown},
    VirtualKey{0x23, Qt::Key_End},       VirtualKey{0x24, Qt::Key_Home},
    VirtualKey{0x25, Qt::Key_Left},      VirtualKey{0x26, Qt::Key_Up},
    VirtualKey{0x27, Qt::Key_Right},     VirtualKey{0x28, Qt::Key_Down},
    VirtualKey{0x2D, Qt::Key_Insert},    VirtualKey{0x2E, Qt::Key_Delete},
    VirtualKey{0x6A, Qt::Key_Asterisk},  VirtualKey{0x6B, Qt::Key_Plus},
    VirtualKey{0x6D, Qt::Key_Minus},     VirtualKey{0x6E, Qt::Key_Period},
    VirtualKey{0x6F, Qt::Key_Slash},     VirtualKey{0xBA, Qt::Key_Semicolon},
    VirtualKey{0xBB, Qt::Key_Equal},     VirtualKey{0xBC, Qt::Key_Comma},
    VirtualKey{0xBD, Qt::Key_Minus},     VirtualKey{0xBE, Qt::Key_Period},
    VirtualKey{0xBF, Qt::Key_Slash},     VirtualKey{0xC0, Qt::Key_QuoteLeft},
    VirtualKey{0xDB, Qt::Key_BracketLeft}, VirtualKey{0xDC, Qt::Key_Backslash},
    VirtualKey{0xDD, Qt::Key_BracketRight}, VirtualKey{0xDE, Qt::Key_Apostrophe},
};

// The Qt key of a virtual-key code; none for a code without one.
constexpr std::optional<Qt::Key> qtKeyOf(std::uint16_t code) {
    // Digits and letters share their codes with the characters.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return static_cast<Qt::Key>(code);
    // F1 to F24.
    if (code >= 0x70 && code <= 0x87) return static_cast<Qt::Key>(Qt::Key_F1 + (code - 0x70));
    // The number pad's digits.
    if (code >= 0x60 && code <= 0x69) return static_cast<Qt::Key>(Qt::Key_0 + (code - 0x60));
    for (const VirtualKey& k : kVirtualKeys)
        if (k.code == code) return k.key;
    return std::nullopt;
}

// The key combination of an accelerator entry.
inline std::optional<QKeyCombination> keyCombinationOf(const QelAccel& accel) {
    const auto key = qtKeyOf(accel.key);
    if (!key) return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    if (accel.fVirt & kFShift) modifiers |= Qt::ShiftModifier;
    if (accel.fVirt & kFControl) modifiers |= Qt::ControlModifier;
    if (accel.fVirt & kFAlt) modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, *key);
}

// The virtual-key code of a Qt key as the hot-key field captures it; the
// number pad's digits have codes of their own (its cursor keys share the
// cursor block's codes and differ by the extended bit). 0 for a key
// without a code.
constexpr std::uint16_t virtualKeyOf(Qt::Key key, bool keypad) {
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return std::uint16_t(0x60 + (key - Qt::Key_0));
    if (key == Qt::Key_Enter) return 0x0D;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return std::uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return std::uint16_t(0x70 + (key - Qt::Key_F1));
    // The number pad's operators come first in the table.
    for (const VirtualKey& k : kVirtualKeys)
        if (k.key == key && (keypad || k.code < 0x6A || k.code > 0x6F)) return k.code;
    return 0;
}

// The keys of the separate cursor block, which the number pad repeats.
constexpr bool hasKeypadTwin(std::uint16_t code) { return (code >= 0x21 && code <= 0x28) || code == 0x2D || code == 0x2E; }

}  // namespace qel::host
