// The built-in window kinds: the command that opens each, its view and
// frame class names, how many may be open, and the target facility it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::host {

struct WindowKind {
    std::uint32_t id;
    std::string_view menuText;
    // The name error 200 and 201 show.
    std::string_view errorName;
    std::string_view viewClass;
    std::string_view frameClass;
    // 0: one window, brought to the front when open; else at most this many.
    int limit;
};

inline constexpr std::array kWindowKinds{
    WindowKind{41250, "&Program Window", "Program", "CPrgView", "CPrgWnd", 0},
    WindowKind{41251, "&Source Window", "Source", "CSrcView", "CSrcWnd", 30},
    WindowKind{41252, "&Register Window", "Register", "CRegWin2View", "CRegWnd2", 0},
    WindowKind{41253, "M&emory Window", "Memory", "CMemwinCoreView", "CMemWnd", 30},
    WindowKind{41254, "&Dump Window", "Dump", "CDumpView", "CDumpWnd", 30},
    WindowKind{41255, "RA&M Monitor Window", "RAM Monitor", "CRramView", "CRramWnd", 10},
    WindowKind{41256, "&ASM Watch Window", "Watch", "CWatchView", "CWatchWnd", 0},
    WindowKind{41257, "&C Watch Window", "Cwatch", "CCwatchView", "CCwatchWnd", 0},
    WindowKind{41258, "&Local Window", "Local", "CLocalView", "CLocalWnd", 0},
    WindowKind{41259, "&File Local Window", "File Local", "CFlocalView", "CFlocalWnd", 0},
    WindowKind{41260, "&Global Window", "Global", "CGlobalView", "CGlobalWnd", 0},
    WindowKind{41261, "Call Stack WIndow", "Call Stack", "CCallStackView", "CCallStackWnd", 0},
    WindowKind{41262, "Scr&ipt Window", "Script", "CHisCmdView", "CScrWnd", 0},
    WindowKind{41211, "&S/W Break Point...", "Software Break", "CSWBreakFormView", "CSWBreakFormWnd", 0},
};

// Target facilities the kinds need (answers of the core's service query).
inline constexpr std::int32_t kServiceCLevel = 276;
inline constexpr std::int32_t kServiceRamMonitor = 277;
inline constexpr std::int32_t kServiceCallStack = 1016;
inline constexpr std::int32_t kServiceBreakWhileRunning = 1012;

}  // namespace qel::host
