// The host's tool-bar resources, its default main tool bar and the windows
// that have an option menu.
#pragma once

#include "targetgui/api/startup.h"

#include <array>
#include <cstdint>

namespace qel::targetgui {

inline constexpr std::uint32_t kListEnd = 0xFFFFFFFFu;

inline constexpr std::array<std::uint32_t, 13> kToolBarButtonList{196, 285, 300, 302, 304, 306, 316,
                                                                 286, 326, 334, 336, 313, kListEnd};

// Command ids; 0 is a separator.
inline constexpr std::array<std::uint32_t, 14> kToolBarDefault{41200, 41203, 0, 41204, 41206, 41208, 0,
                                                              41210, 0,     41213, 41209, 0, 41211, kListEnd};

inline constexpr std::array<QelOptionMenuEntry, 14> kOptionMenuList{{
    {129, "Main Menu"},
    {131, "Program Window"},
    {255, "Register Window"},
    {307, "Memory Window"},
    {122, "Dump Window"},
    {238, "RAM Monitor Window"},
    {103, "ASM Watch Window"},
    {121, "C Watch Window"},
    {126, "Local Window"},
    {124, "File Local Window"},
    {125, "Global Window"},
    {228, "Call Stack Window"},
    {133, "Script Window"},
    {0, nullptr},
}};

}  // namespace qel::targetgui
