// Qt's keyboard and mouse events as the words of a program's messages:
// virtual-key codes, the key flags of the key messages' high word and the
// key-state flags of the mouse messages.
#pragma once

#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdint>
#include <string>

namespace qel::macro::window {

// 0 for a key without a code.
std::uint32_t virtualKeyOf(const QKeyEvent& event);
// Scan code, extended and Alt bits, the previous state (held for a repeat
// or a release) and the transition bit of a release.
std::uint32_t keyFlagsOf(const QKeyEvent& event, bool release);
std::uint32_t mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The characters a key press typed, as the bytes a program receives one
// by one (UTF-8).
std::string typedBytes(const QKeyEvent& event);

}  // namespace qel::macro::window
