// The program's file slots (INT 80 to 88) and where its files may lie.
#pragma once

#include "addins/macro/services/file_roots.h"

#include <cstdio>

namespace qel::macro {

class MacroMachine;

// The module's folder, the start folder, the folders of the settings and
// the files the person picked for this program.
FileRootSet programFileRoots(MacroMachine& machine);

// The open file of slot 1 to 5, or null.
std::FILE* slotFile(MacroMachine& machine, std::uint32_t slot);

}  // namespace qel::macro
