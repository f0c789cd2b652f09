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

// A constant defined in a file of its own, away from its read.
extern const char* const kPlantedKeyElsewhere;

}  // namespace qel::host::test
