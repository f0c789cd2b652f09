// The fixed texts the host and the other libraries ask the core for: file
// dialog filters (the vertical bars separate the dialog's entries), the
// extensions each dialog accepts, the help file and the product title.
#pragma once

#include <array>
#include <string_view>

namespace qel::core::texts {

inline constexpr const char* kSaveDisasmFilter =
    "Text Files (*.txt)|*.txt|Wexa Files (*.avn)|*.avn|Asm Files (*.asm)|*.asm|All Files (*.*)|*.*||";
inline constexpr std::array<const char*, 4> kSaveDisasmExtensions{"txt", "avn", "asm", ""};

inline constexpr const char* kUploadFilter =
    "Motorola Files (*.mot)|*.mot|Hex Files (*.hex)|*.hex||";
inline constexpr std::array<const char*, 2> kUploadExtensions{"mot", "hex"};

inline constexpr const char* kMotFilterDisplay = "*.mot";
inline constexpr const char* kMotFilterExtension = "mot";
inline constexpr const char* kUploadMotFilter = "Motorola Files (*.mot)|*.mot||";

inline constexpr const char* kHexFilterDisplay = "*.hex";
inline constexpr const char* kHexFilterExtension = "hex";
inline constexpr const char* kUploadHexFilter = "Hex Files (*.hex)|*.hex||";

inline constexpr const char* kLoadFilter =
    "IEEE-695 or ELF/DWARF2.0 Files (*.xvn; *.elf; *.x)|*.xvn; *.elf; *.x|"
    "IEEE-695 Files (*.xvn)|*.xvn|ELF/DWARF2.0 Files (*.elf; *.x)|*.elf; *.x||";
inline constexpr const char* kLoadFilterExtension = "x";
inline constexpr const char* kLoadFilterDisplay = "";
inline constexpr std::array<const char*, 3> kLoadExtensions{"xvn", "elf", "x"};

inline constexpr const char* kHelpFile = "VqHelp.chm";
inline constexpr const char* kTitle = "Qelvar";

// Service queries that say whether the target can upload S-records and Intel HEX.
inline constexpr int kServiceUploadMot = 1013;
inline constexpr int kServiceUploadHex = 1014;

}  // namespace qel::core::texts
