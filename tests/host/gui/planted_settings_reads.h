// Reads of a settings file in the shapes of code a scan of the sources does
// not follow, for the test that the saved-state sweep tries keys read in
// any shape: each reads one key of the section "Planted".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {

// The keys the shapes read, in the section "Planted".
std::vector<std::string> plantedKeys();

// Reads each of them from `file`, each in a shape of its own.
void readInEveryPlantedShape(const std::filesystem::path& file);

// Set in a desktop start's environment, the start reads every planted
// shape and the planted faults from its settings file before it starts
// (desktop_session_child.h), so that the sweep has keys to find.
inline constexpr const char* kPlantedReadsVariable = "QELVAR_TEST_PLANTED_READS";

// Faults of the kinds the sweep exists to find, each in the section
// "Planted": "Divisor" divides by its number (a signal at 0); "Digits" is
// read with a conversion that throws past its reader on a number too long
// (an abort at 5,000 digits, nothing worse at a non-number); "Hider", 5,000
// characters long, makes the reader give up before it reads "Digits", as a
// window that deletes itself does.
std::vector<std::string> plantedFaultKeys();
void readPlantedFaults(const std::filesystem::path& file);

// Reads a start makes only when it waits and looks: "Late", on a timer
// 2.5 s after the start, divides by its number as "Divisor" does;
// "OnAPage" is read when the Customize sheet shows its "Other" page. Armed
// on the event loop of the desktop start to come.
std::vector<std::string> plantedLaterKeys();
void armPlantedLaterReads(const std::filesystem::path& file);

// A constant defined in a file of its own, away from its read.
extern const char* const kPlantedKeyElsewhere;

}  // namespace qel::host::test
