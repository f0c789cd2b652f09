// Drop effects and key states as the data windows' hooks see them: the
// numbers every window library was written against, converted from and to
// Qt's drag events in one place.
#pragma once

#include <Qt>

#include <cstdint>

namespace qel::host {

inline constexpr std::uint32_t kDropEffectNone = 0;
inline constexpr std::uint32_t kDropEffectCopy = 1;
inline constexpr std::uint32_t kDropEffectMove = 2;
inline constexpr std::uint32_t kDropEffectLink = 4;
// The target scrolls: the drag goes on but nothing may be dropped here.
inline constexpr std::uint32_t kDropEffectScroll = 0x80000000u;

inline constexpr std::uint32_t kKeyLeftButton = 0x01;
inline constexpr std::uint32_t kKeyRightButton = 0x02;
inline constexpr std::uint32_t kKeyShift = 0x04;
inline constexpr std::uint32_t kKeyControl = 0x08;
inline constexpr std::uint32_t kKeyMiddleButton = 0x10;
inline constexpr std::uint32_t kKeyAlt = 0x20;

std::uint32_t keyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
std::uint32_t dropEffectOf(Qt::DropAction action);
std::uint32_t dropEffectsOf(Qt::DropActions actions);
// The Qt action for an effect; Qt::IgnoreAction for none or scrolling.
Qt::DropAction dropActionOf(std::uint32_t effect);

}  // namespace qel::host
