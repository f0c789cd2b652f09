// One desktop session over the real start-up, run in a process of its own so
// that a crash at its end is an exit status the test reads: the shipped
// definition file with its add-in windows, the settings of a newcomer's run,
// the example program. It writes what it saw to a report, one fact a line,
// fields separated by tabs:
//   window  id  x  y  width  height  address  title   (an open window; the
//                                                     address of a dump or
//                                                     memory window, else -)
//   grabbed title                                     (the mouse or keyboard
//                                                     stayed grabbed after a
//                                                     click in that window)
//   unopened menu-item  why                           (an item that opened no
//                                                     window)
//   disabled menu-item                                (an item its window's
//                                                     rule greys)
//   asked   dialog-title                              (a dialog that opened on
//                                                     its own)
//   message text                                      (a message box)
//   stack   id  id ...                                (the windows' ids from
//                                                     the bottom to the top)
//   active  id                                        (the active window)
//   took    start-up|exit  milliseconds               (from the start to the
//                                                     main window shown; from
//                                                     File > Exit to the end)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qel::host::test {

enum class SessionPlay {
    // Opens every window from its menu item, clicks in each, then quits.
    OpenAll,
    // Starts again with the settings the last session kept, stays up a
    // moment, then quits.
    Restore,
    // Opens five windows that keep a size or a font (kFewWindows), then
    // brings the first of them to the front from the Window menu, then quits.
    OpenFew,
    // Presses keys bound to "&BasicWindows" items, opens every window,
    // presses every button of their tool bars and a key bound to a command
    // of each window category (desktop_controls.h), then quits.
    PressControls,
    // Chooses File > Load Module..., presses Escape in the file dialog it
    // opens, then quits.
    LoadModuleDialog,
    // As Restore, and before it quits runs the macro program kSweepMacro
    // from the script window, opens the Find dialog and the line assembler
    // of each source window (Escape leaves the latter), asks each dump
    // window for the address it shows (which highlights its unit), shows
    // every page of Environment > Customize... and cancels it, paints every
    // window, and, asked to, opens windows anew from their menu items before
    // that use, closing a restored one first and putting back the settings
    // its close saved (opened_window_reads.h), and stays past the start-up's
    // timers (stay_past_timers.h): the paths a start alone does not take.
    RestoreAndUse,
};

// The macro program RestoreAndUse runs, in the folder "macros" beside the
// settings: one that ends at once (writeEndingMacro).
inline constexpr const char* kSweepMacro = "sweepend";
// Writes it; false when it cannot be written.
bool writeEndingMacro(const std::filesystem::path& settingsFolder);

struct SessionFiles {
    std::filesystem::path settings;  // folder of qelvar.ini
    std::filesystem::path program;   // the example program
    std::filesystem::path report;
    std::filesystem::path screenshot;
};

// The "&BasicWindows" items OpenFew opens, in this order.
inline constexpr const char* kFewWindows[] = {"Memory Window", "Dump Window", "Register Window", "RAM Monitor Window",
                                              "C Watch Window"};

// The address the dump window is opened at.
inline constexpr std::uint32_t kDumpAddress = 0x13000;
inline constexpr std::uint32_t kMemoryAddress = 0x14000;

// Runs the session in this process; the exit status the process should end
// with (the shut-down's, or 3 when start-up failed).
int runDesktopSession(SessionPlay play, const SessionFiles& files);

}  // namespace qel::host::test
