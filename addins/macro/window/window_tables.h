// The numbers a custom-window program and the window system agree on:
// message codes, host events, colours, faces, style bits, message-box and
// dialog flags, notification and scroll codes, key and mouse flags, and the
// limits each window keeps to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::macro::window {

// --- message codes a program's handlers receive ---
enum MessageCode : std::uint32_t {
    kMsgChar = 0,
    // Programs know these codes by value, so existing numbers must stay as they are and a new
    // message needs a new number.
    kMsgCommand = 1,
    kMsgCreate = 2,
    kMsgDestroy = 3,
    // WindowPort::schedulePaint asks for this code, which has to arrive from a queued event and
    // not from within the paint handler.
    kMsgDraw = 4,
    kMsgHostEvent = 5,
    kMsgHScroll = 6,
    kMsgKeyDown = 7,
    kMsgKeyUp = 8,
    // Codes 9 to 15 are the mouse messages and form an unbroken range; the MK_ flags below go with
    // them.
    kMsgLButtonDblClk = 9,
    kMsgLButtonDown = 10,
    kMsgLButtonUp = 11,
    kMsgMouseMove = 12,
    kMsgRButtonDblClk = 13,
    kMsgRButtonDown = 14,
    kMsgRButtonUp = 15,
    kMsgSize = 16,
    kMsgTimer = 17,
    kMsgVScroll = 18,
};

// Host events a program hears (as code 5); every other hint is ignored.
constexpr bool isProgramEvent(long hint) {
    // The ranges have gaps on purpose of the test: 1022 passes, 1023 and 1024 do not, 1025 does;
    // 1029 to 1032 are left out, while 1033 passes alone.
    return (hint >= 1001 && hint <= 1022) || (hint >= 1025 && hint <= 1028) || hint == 1033 ||
           (hint >= 1200 && hint <= 1204);
}

// --- colours (0x00BBGGRR) and faces ---
inline constexpr std::size_t kColourCount = 16;
// The position is the colour index programs use, so the order matters. Red is the low byte: entry
// 1, 0xFF0000, is blue and entry 4, 0x0000FF, is red. Leaving out an entry would still compile and
// fill the end with black.
inline constexpr std::array<std::uint32_t, kColourCount> kDefaultColours{
    0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    0xC0C0C0, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
};
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;
// An index into kDefaultColours, not a colour value; entry 0 is black.
inline constexpr int kDefaultTextColour = 0;
// Also an index: entry 7 is 0xFFFFFF, white.
inline constexpr int kDefaultBackgroundColour = 7;

// The generic kind each face index stands for; the names are what the
// programs were written against.
enum class FaceKind { Monospace, JapaneseSerif, JapaneseSans, Serif, Sans };
// One selectable face. fontFor reads only the kind, so two faces of one kind are drawn with the
// same family.
struct Face {
    std::string_view name;
    FaceKind kind;
};
// The index is what a program passes in its font code, so a face may be added at the end but not
// put in between. Entries 3 and 4 are both Serif and look alike on screen. An index of 6 or more
// is refused by selectFont.
inline constexpr std::array<Face, 6> kFaces{{
    {"FixedSys", FaceKind::Monospace},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", FaceKind::JapaneseSerif},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", FaceKind::JapaneseSans},
    {"Times New Roman", FaceKind::Serif},
    {"Century", FaceKind::Serif},
    {"Arial", FaceKind::Sans},
}};
// Shares one number with the face index: code 0xC003 is face 3 in bold and italic. selectFont
// clears both bits before it looks up the face, so indexes must stay below 0x4000.
inline constexpr std::uint32_t kFontBold = 0x8000;
inline constexpr std::uint32_t kFontItalic = 0x4000;

// --- window and control style bits ---
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
// A program's style has these two inverted: setting one removes it.
inline constexpr std::uint32_t kInvertedStyleBits = WS_BORDER | WS_VISIBLE;

inline constexpr std::uint32_t ES_CENTER = 0x0001;
inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_UPPERCASE = 0x0008;
inline constexpr std::uint32_t ES_LOWERCASE = 0x0010;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t ES_READONLY = 0x0800;
inline constexpr std::uint32_t ES_NUMBER = 0x2000;

inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_SORT = 0x0002;
inline constexpr std::uint32_t LBS_MULTIPLESEL = 0x0008;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x0080;
inline constexpr std::uint32_t LBS_MULTICOLUMN = 0x0200;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x0800;

inline constexpr std::uint32_t CBS_SIMPLE = 0x0001;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002;
// Equal to CBS_SIMPLE and CBS_DROPDOWN together, so testing a single bit would mistake it for
// either of them.
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
// The type is a value, not a set of flags: mask the style with this, then compare for equality.
inline constexpr std::uint32_t CBS_TYPE_MASK = 0x0003;
inline constexpr std::uint32_t CBS_AUTOHSCROLL = 0x0040;
// Not the bit list boxes use: LBS_SORT is 0x0002, which in a combo box style means CBS_DROPDOWN.
inline constexpr std::uint32_t CBS_SORT = 0x0100;

// --- answers of list and combo boxes ---
inline constexpr std::int32_t LB_ERR = -1;
// Negative because 0 is a valid index. Returned through a service's std::uint32_t it becomes
// 0xFFFFFFFF.
inline constexpr std::int32_t CB_ERR = -1;
inline constexpr std::int32_t LB_OKAY = 0;

// --- message boxes ---
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
// The flags pack three fields, each masked and then compared. For 0x124 the type is 0x4 (yes and
// no), the icon 0x20 (question) and the default is the second button, 0x100.
inline constexpr std::uint32_t MB_TYPEMASK = 0xF;
inline constexpr std::uint32_t MB_ICONHAND = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
// Has the bits of both 0x10 and 0x20, so the icon must be compared after MB_ICONMASK and not
// tested bit by bit.
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONASTERISK = 0x40;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
// A masked value of 0 means the first button is the default, which has no constant of its own.
inline constexpr std::uint32_t MB_DEFMASK = 0xF00;

inline constexpr std::int32_t IDOK = 1;
inline constexpr std::int32_t IDCANCEL = 2;
inline constexpr std::int32_t IDABORT = 3;
inline constexpr std::int32_t IDRETRY = 4;
inline constexpr std::int32_t IDIGNORE = 5;
inline constexpr std::int32_t IDYES = 6;
inline constexpr std::int32_t IDNO = 7;

// --- file dialogs ---
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;

// --- directory listings of list and combo boxes ---
inline constexpr std::uint32_t DDL_READWRITE = 0x0000;
// DDL_READWRITE is 0 and cannot be tested with a bitwise and; from here on each attribute is a bit
// of its own.
inline constexpr std::uint32_t DDL_READONLY = 0x0001;
inline constexpr std::uint32_t DDL_HIDDEN = 0x0002;
inline constexpr std::uint32_t DDL_SYSTEM = 0x0004;
inline constexpr std::uint32_t DDL_DIRECTORY = 0x0010;
inline constexpr std::uint32_t DDL_ARCHIVE = 0x0020;
inline constexpr std::uint32_t DDL_DRIVES = 0x4000;
inline constexpr std::uint32_t DDL_EXCLUSIVE = 0x8000;

// --- status-bar panes ---
inline constexpr std::uint32_t SBPS_NORMAL = 0x0000;
inline constexpr std::uint32_t SBPS_NOBORDERS = 0x0100;
inline constexpr std::uint32_t SBPS_POPOUT = 0x0200;
inline constexpr std::uint32_t SBPS_DISABLED = 0x04000000;
inline constexpr std::uint32_t SBPS_STRETCH = 0x08000000;
inline constexpr std::uint32_t kPaneId = 4096;
inline constexpr std::uint32_t kStatusBarId = 59393;

// --- notifications (code 1, word 1) ---
inline constexpr std::uint32_t BN_CLICKED = 0;
// Edit notifications start at 0x0100, clear of the small numbers that buttons, lists and combo
// boxes use.
inline constexpr std::uint32_t EN_SETFOCUS = 0x0100;
inline constexpr std::uint32_t EN_KILLFOCUS = 0x0200;
inline constexpr std::uint32_t EN_CHANGE = 0x0300;
inline constexpr std::uint32_t EN_UPDATE = 0x0400;
// The low byte is not zero here, so compare the whole word and not just its high byte.
inline constexpr std::uint32_t EN_MAXTEXT = 0x0501;
inline constexpr std::uint32_t LBN_SELCHANGE = 1;
inline constexpr std::uint32_t LBN_DBLCLK = 2;
inline constexpr std::uint32_t LBN_SELCANCEL = 3;
inline constexpr std::uint32_t LBN_SETFOCUS = 4;
inline constexpr std::uint32_t LBN_KILLFOCUS = 5;
// Combo box numbers overlap those of list boxes with other meanings: 3 is CBN_SETFOCUS here but
// LBN_SELCANCEL there. The kind of the control must be known before the number can be read.
inline constexpr std::uint32_t CBN_SELCHANGE = 1;
inline constexpr std::uint32_t CBN_DBLCLK = 2;
inline constexpr std::uint32_t CBN_SETFOCUS = 3;
inline constexpr std::uint32_t CBN_KILLFOCUS = 4;
inline constexpr std::uint32_t CBN_EDITCHANGE = 5;
inline constexpr std::uint32_t CBN_EDITUPDATE = 6;
inline constexpr std::uint32_t CBN_DROPDOWN = 7;
inline constexpr std::uint32_t CBN_CLOSEUP = 8;

// --- scroll requests (codes 6 and 18, word 0) ---
inline constexpr std::uint32_t SB_LINEUP = 0;
// Both scroll directions share these numbers: in a horizontal scroll, SB_LINEUP is a step left and
// this one a step right.
inline constexpr std::uint32_t SB_LINEDOWN = 1;
inline constexpr std::uint32_t SB_PAGEUP = 2;
inline constexpr std::uint32_t SB_PAGEDOWN = 3;
inline constexpr std::uint32_t SB_THUMBPOSITION = 4;
// Sent again and again while the thumb is dragged; SB_THUMBPOSITION comes when it is let go.
inline constexpr std::uint32_t SB_THUMBTRACK = 5;
inline constexpr std::uint32_t SB_TOP = 6;
inline constexpr std::uint32_t SB_BOTTOM = 7;
inline constexpr std::uint32_t SB_ENDSCROLL = 8;

// --- mouse key-state flags (words 0 of codes 9 to 15) ---
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
// These are bits that combine: 0x0005 is the left button held with Shift.
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;

// --- key flags (word 2 of codes 0, 7 and 8): the high word of the key
// message's second parameter ---
inline constexpr std::uint32_t KF_EXTENDED = 0x0100;
// Taken from the high word, so bit 29 of the full parameter is bit 13 here, 0x2000. The low byte
// holds the scan code, so test the flags with a mask.
inline constexpr std::uint32_t KF_ALTDOWN = 0x2000;
// Tells that the key was already down before this message, which marks the repeats of a held key;
// it is set in key-up messages too.
inline constexpr std::uint32_t KF_REPEAT = 0x4000;
inline constexpr std::uint32_t KF_UP = 0x8000;

// --- size types (word 0 of code 16) ---
inline constexpr std::uint32_t SIZE_RESTORED = 0;
inline constexpr std::uint32_t SIZE_MINIMIZED = 1;
inline constexpr std::uint32_t SIZE_MAXIMIZED = 2;

// --- limits of one window ---
inline constexpr std::size_t kMaxControls = 1000;
inline constexpr std::size_t kMaxPanes = 256;
inline constexpr std::size_t kMaxTimers = 64;
inline constexpr int kMinTimerMilliseconds = 10;
inline constexpr int kMaxFrameExtent = 16384;
// selectFont looks for an entry to drop once 64 fonts are held, before it adds another.
inline constexpr std::size_t kMaxCachedFonts = 64;
// Holds for both signs: heights are clamped to -1000 and 1000, in selectFont and again in fontFor.
inline constexpr int kMaxFontHeight = 1000;
inline constexpr std::size_t kMaxOpenWindows = 10;
// Also the default limit of WindowCall::putText.
inline constexpr std::size_t kTextLimit = 1024;
inline constexpr std::size_t kFileResultLimit = 1023;
inline constexpr std::size_t kMaxTabStops = 1024;
inline constexpr std::size_t kMaxSelectedItems = 1024;
inline constexpr std::size_t kMaxLineBuffer = 1023;

}  // namespace qel::macro::window
