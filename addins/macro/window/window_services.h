// The custom-window services INT 200 to 316: one function a number, acting
// on the window of the calling program. Installed as the engine's window
// dispatcher the first time a window model is made.
#pragma once

#include "addins/macro/services/service_call.h"
#include "addins/macro/window/custom_view_model.h"

#include <cstdint>
#include <string>

namespace qel::macro::window {

// A service's view of the program and of its window.
class WindowCall {
public:
    // Keeps references to both objects and owns neither, so they must outlive the WindowCall. In
    // windowService all of them last for one service call.
    WindowCall(ServiceCall& call, CustomViewModel& view) : call_(call), view_(view) {}
    std::uint32_t arg(int k) { return call_.arg(k); }
    // The same 32 bits read as signed: 0xFFFFFFFF becomes -1. Use it for arguments that may be
    // negative, such as coordinates or font heights.
    std::int32_t sarg(int k) { return std::int32_t(call_.arg(k)); }
    std::string text(int k) { return call_.text(k); }
    void putWord(std::uint32_t address, std::uint32_t value) { call_.putWord(address, value); }
    // The limit is kTextLimit, 1024, unless the service passes its own; the writing itself is left
    // to ServiceCall.
    void putText(std::uint32_t address, std::string_view text, std::size_t limit = kTextLimit) {
        call_.putText(address, text, limit);
    }
    // Gives services the underlying call for what the shortcuts above do not cover.
    ServiceCall& call() { return call_; }
    MacroMachine& machine() { return call_.machine(); }
    CustomViewModel& view() { return view_; }

private:
    // References, so a WindowCall cannot be pointed at another program or window once made.
    ServiceCall& call_;
    CustomViewModel& view_;
};

using WindowService = std::uint32_t (*)(WindowCall&);

// The one list of services, expanded with a different X for each purpose: here to declare the
// functions, in the source file to fill the dispatch table. Numbers run from 200 to 316 without a
// gap. A number left out within that range would leave a null pointer in the table, which
// windowService would call, and a number given twice would keep only the later function.
#define QEL_WINDOW_SERVICES(X)                                                                                    \
    X(200, CW_Locate) X(201, CW_Print) X(202, CW_Printf) X(203, CW_TextOut) X(204, CW_SetTextColor)             \
    X(205, CW_SetBkColor) X(206, CW_SetBkMode) X(207, CW_SelectFont) X(208, CW_GetCharSize) X(209, CW_Line)     \
    X(210, CW_FillRect) X(211, CW_FrameRect) X(212, CW_InvertRect) X(213, CW_Arc) X(214, CW_Pie)                \
    X(215, CW_Clear) X(216, CW_Invalidate) X(217, CW_ShowWindow) X(218, CW_SetTitle) X(219, CW_EnableWindow)    \
    X(220, CW_CreateButton) X(221, CW_SetHScrollRange) X(222, CW_SetHScrollPos) X(223, CW_SetVScrollRange)      \
    X(224, CW_SetVScrollPos) X(225, CW_CreateStatusBar) X(226, CW_SetPaneInfo) X(227, CW_SetPaneText)           \
    X(228, CW_InputDialog) X(229, CW_MessageBox) X(230, CW_CreateEdit) X(231, CW_EditCanUndo)                    \
    X(232, CW_EditEmptyUndoBuffer) X(233, CW_EditFmtLines) X(234, CW_EditGetFirstVisibleLine)                    \
    X(235, CW_EditGetLine) X(236, CW_EditGetLineCount) X(237, CW_EditGetModify) X(238, CW_EditGetRect)          \
    X(239, CW_EditGetSel) X(240, CW_EditLimitText) X(241, CW_EditLineFromChar) X(242, CW_EditLineIndex)         \
    X(243, CW_EditLineLength) X(244, CW_EditLineScroll) X(245, CW_EditReplaceSel) X(246, CW_EditScroll)         \
    X(247, CW_EditSetModify) X(248, CW_EditSetPasswordChar) X(249, CW_EditSetReadOnly) X(250, CW_EditSetRect)   \
    X(251, CW_EditSetRectNP) X(252, CW_EditSetSel) X(253, CW_EditSetTabStops) X(254, CW_EditUndo)               \
    X(255, CW_CreateListBox) X(256, CW_ListAddString) X(257, CW_ListDeleteString) X(258, CW_ListDir)            \
    X(259, CW_ListFindString) X(260, CW_ListGetCaretIndex) X(261, CW_ListGetCount) X(262, CW_ListGetCurSel)     \
    X(263, CW_ListGetHorizontalExtent) X(264, CW_ListGetItemData) X(265, CW_ListGetSel)                          \
    X(266, CW_ListGetSelCount) X(267, CW_ListGetSelItems) X(268, CW_ListGetText) X(269, CW_ListGetTopIndex)     \
    X(270, CW_ListInsertString) X(271, CW_ListResetContent) X(272, CW_ListSelectString)                          \
    X(273, CW_ListSelItemRange) X(274, CW_ListSetCaretIndex) X(275, CW_ListSetColumnWidth)                       \
    X(276, CW_ListSetCurSel) X(277, CW_ListSetHorizontalExtent) X(278, CW_ListSetItemData)                       \
    X(279, CW_ListSetItemHeight) X(280, CW_ListSetSel) X(281, CW_ListSetTabStops) X(282, CW_ListSetTopIndex)    \
    X(283, CW_CreateComboBox) X(284, CW_ComboAddString) X(285, CW_ComboDeleteString) X(286, CW_ComboDir)        \
    X(287, CW_ComboFindString) X(288, CW_ComboGetCount) X(289, CW_ComboGetCurSel)                                \
    X(290, CW_ComboGetDroppedControlRect) X(291, CW_ComboGetDroppedState) X(292, CW_ComboGetEditSel)            \
    X(293, CW_ComboGetExtendedUI) X(294, CW_ComboGetItemData) X(295, CW_ComboGetLBText)                          \
    X(296, CW_ComboGetLBTextLen) X(297, CW_ComboInsertString) X(298, CW_ComboLimitText)                          \
    X(299, CW_ComboResetContent) X(300, CW_ComboSelectString) X(301, CW_ComboSetCurSel)                          \
    X(302, CW_ComboSetExtendedUI) X(303, CW_ComboSetItemData) X(304, CW_ComboSetItemHeight)                      \
    X(305, CW_ComboShowDropDown) X(306, CW_SetTimer) X(307, CW_KillTimer) X(308, CW_SetWindowText)              \
    X(309, CW_MoveFrame) X(310, CW_SizeFrame) X(311, CW_SetOutputTextColor) X(312, CW_SetOutputBkColor)         \
    X(313, CW_CellToPixel) X(314, CW_Redraw) X(315, CW_ListGetTextLen) X(316, CW_FileDialog)

// The number is not used here, only the name. All services share this signature, which has to
// match WindowService or the table will not compile.
#define QEL_DECLARE_WINDOW_SERVICE(n, name) std::uint32_t name(WindowCall& call);
// Adding a row to the list therefore declares the function as well; its definition still has to be
// written, or the program will not link.
QEL_WINDOW_SERVICES(QEL_DECLARE_WINDOW_SERVICE)
#undef QEL_DECLARE_WINDOW_SERVICE

inline constexpr std::uint32_t kFirstWindowService = 200;
// Sets the table size, 316 - 200 + 1 = 117 entries, and the highest number windowService accepts.
// Raise it together with a new row at the end of the list: a row beyond it does not compile, and
// raising it alone leaves an empty entry.
inline constexpr std::uint32_t kLastWindowService = 316;

// The window services of the program's machine: 1 without a window.
std::uint32_t windowService(MacroMachine& machine, std::uint32_t n);
// Makes the engine's INT 200 and up reach windowService; once is enough.
void installWindowServices();

// Folder and name lists of LB_DIR and CB_DIR: the entries of the
// specification's folder that match its pattern, as the attributes ask;
// nothing when the folder lies under none of the program's file roots.
std::optional<std::vector<std::string>> directoryEntries(MacroMachine& machine, std::uint32_t attributes,
                                                          const std::string& specification);

}  // namespace qel::macro::window
