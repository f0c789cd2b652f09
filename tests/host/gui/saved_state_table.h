// The table of the start-up over saved state: which saved keys a start is
// tried with, and which values. The keys come from a settings file that a
// real session wrote, so a key a window starts to save is tried without
// anyone listing it: every key of every section, those the start-up sheets
// and the recent list keep (the definition file, MCU file, link, emulation
// memory and library addresses) among them, though in starts of their own,
// since a bad link or definition file is a refused start by design. A
// value that is a list of numbers ("1,2,3") takes the tried value in each
// of its numbers. Keys the program reads but no session writes come from
// the record of the reads of the programs as they ran and from their
// sources (read_settings_keys.h).
#pragma once

#include "tests/host/gui/read_settings_keys.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host::test {

// One saved key a start can read a bad value from.
struct SavedSlot {
    std::string section;
    std::string key;
    std::string saved;         // the value the session saved
    bool numberList = false;   // two or more numbers separated by commas
    // No session wrote the key: `saved` is its reader's default, and the
    // key is tried as a number and as a text alike.
    bool unsaved = false;
    // A key of the start-up sheets or the recent list, which may refuse a
    // start: tried in starts that change no other kind of key.
    bool startup = false;
};

struct TriedValue {
    std::string name;  // as a report names it: "2147483647", "a non-number", ...
    std::string text;
};

struct SweepCase {
    SavedSlot slot;
    TriedValue value;
    // In a list of numbers, the one number (from 0) that takes the value;
    // -1: every number.
    int number = -1;
};

// Keys changed together in one start.
using SweepBatch = std::vector<SweepCase>;

// 0, 1024, -1, 16777215, 2147483647, -2147483648, a non-number, empty and
// 5,000 characters.
const std::vector<TriedValue>& triedValues();

// The keys of the settings file, in file order, but for those the program
// writes and never reads.
std::vector<SavedSlot> sweptSlots(const std::filesystem::path& settings);
// The keys the program's sources under `sources` read (read_settings_keys.h);
// none, and why, when the scan fails or misses a key that `saved`, the
// settings file of a session that opened every window, holds in a section
// whose keys are each read by name ([OTHER], [MainFrame] and the start-up
// sheets'): such a scan missed the sources or a way they read, and would
// leave keys no session writes untried.
std::optional<std::vector<ReadSettingsKey>> readKeysCheckedAgainst(const std::filesystem::path& sources,
                                                                   const std::filesystem::path& saved, std::string& why);
// The keys of settings files named `settingsName` ("qelvar.ini") that a
// record of the reads of running programs holds (settings_read_record.h),
// each once, in the order first read: whatever shape of code read them.
std::vector<ReadSettingsKey> recordedKeys(std::string_view record, const std::string& settingsName);

// The keys read that are not among the saved ones, in the order found.
std::vector<SavedSlot> unsavedSlots(const std::vector<SavedSlot>& savedSlots, const std::vector<ReadSettingsKey>& read);

// Every key with every tried value, one start each.
std::vector<SweepBatch> wholeTable(const std::vector<SavedSlot>& savedSlots);
// Every key with the values that hurt most, in few starts: each key that
// holds one number is set to 0 (a divisor), a non-number, 1024 (a size
// that looks sane), 16777215, -1, 2147483647 (which overflows any
// multiplication) and -2147483648; each number of a list alone to 0, -1,
// 2147483647 and -2147483648, every number of it at once to 1024 and
// 16777215, and the whole list to a non-number; each text to 5,000 characters; a key no session wrote takes
// both kinds. One start changes many keys, each once: a key's cases are
// spread over the starts so that no start holds two of one key, and the
// keys of the start-up sheets get starts of their own. A start that fails
// is split until its failing keys are alone; a key a start did not read
// is tried again in another (saved_state_sweep.h).
std::vector<SweepBatch> reducedTable(const std::vector<SavedSlot>& savedSlots);

// The key's value with the case's value put in.
std::string changedValue(const SweepCase& sweepCase);
// "[Resume] PrgWindow1Placement number 11 = 16777215"
std::string describe(const SweepCase& sweepCase);
// The case alone, else how many keys with which values.
std::string describe(const SweepBatch& batch);

}  // namespace qel::host::test
