// Record codes and letters of the object-module format that the reader
// meets, with the block types of the debug information part.
#pragma once

#include <cstdint>

namespace qel::core::loaders::ieee695 {

namespace record {
inline constexpr std::uint8_t kModuleBegin = 0xE0;   // MB
inline constexpr std::uint8_t kModuleEnd = 0xE1;     // ME
inline constexpr std::uint8_t kAssign = 0xE2;        // AS (ASW, ASN, ASI, ASP...)
inline constexpr std::uint8_t kCurrentSection = 0xE5;  // SB
inline constexpr std::uint8_t kSectionType = 0xE6;   // ST
inline constexpr std::uint8_t kSectionAlign = 0xE7;  // SA
inline constexpr std::uint8_t kExternal = 0xE8;      // NI
inline constexpr std::uint8_t kAddressDesc = 0xEC;   // AD
inline constexpr std::uint8_t kLoad = 0xED;          // LD
inline constexpr std::uint8_t kName = 0xF0;          // NN
inline constexpr std::uint8_t kAttribute = 0xF1;     // AT
inline constexpr std::uint8_t kType = 0xF2;          // TY
inline constexpr std::uint8_t kRepeat = 0xF7;        // RE
inline constexpr std::uint8_t kBlockBegin = 0xF8;    // BB
inline constexpr std::uint8_t kBlockEnd = 0xF9;      // BE
// Bytes from here up start a record; below it a field goes on.
inline constexpr std::uint8_t kFirstCode = 0xE0;
}  // namespace record

// Letter bytes after AS and AT.
namespace letter {
inline constexpr std::uint8_t kI = 0xC9;  // ATI, ASI
inline constexpr std::uint8_t kL = 0xCC;  // ASL
inline constexpr std::uint8_t kN = 0xCE;  // ATN, ASN
inline constexpr std::uint8_t kS = 0xD3;  // ASS
inline constexpr std::uint8_t kW = 0xD7;  // ASW
inline constexpr std::uint8_t kX = 0xD8;  // ATX
inline constexpr std::uint8_t kAccessP = 0xD0;
inline constexpr std::uint8_t kAccessR = 0xD2;
inline constexpr std::uint8_t kAccessD = 0xC4;
}  // namespace letter

// In a value, a function code (0xA0-0xBF) that negates what was read so
// far, and the byte that ends a value like a record code does.
inline constexpr std::uint8_t kNegate = 0xA3;
inline constexpr std::uint8_t kValueStop = 0x90;

namespace block {
inline constexpr std::uint32_t kTypes = 1;
inline constexpr std::uint32_t kModule = 3;
inline constexpr std::uint32_t kFunction = 4;
inline constexpr std::uint32_t kLines = 5;
inline constexpr std::uint32_t kLocal = 6;
inline constexpr std::uint32_t kAsmModule = 10;
}  // namespace block

// The header's part offsets, by ASW index.
namespace part {
inline constexpr int kEnvironment = 1;
inline constexpr int kSections = 2;
inline constexpr int kExternals = 3;
inline constexpr int kDebug = 4;
inline constexpr int kData = 5;
inline constexpr int kTrailer = 6;
inline constexpr int kModuleEnd = 7;
inline constexpr int kCount = 8;
}  // namespace part

// Variable attributes of ATN records, and the context number of a module.
inline constexpr std::uint32_t kAutomatic = 1, kRegister = 2, kStatic = 3, kGlobal = 8;
inline constexpr std::uint32_t kModuleContext = 3;

// Location operations, numbered as in DWARF 2.
inline constexpr std::uint32_t kOpConstU = 0x10, kOpReg0 = 0x50, kOpRegX = 0x90, kOpFrameBase = 0x91;

// Deeper nesting of blocks than this is taken as a broken file, not read on.
inline constexpr int kDeepestNesting = 256;

// The parts' names in the failure texts.
namespace part_name {
inline constexpr const char* kEnvironment = "Environment Information Part";
inline constexpr const char* kSections = "SectionDefinition Information Part";
inline constexpr const char* kExternals = "External Information Part";
inline constexpr const char* kDebug = "DebugInformationDefinition Information Part";
inline constexpr const char* kData = "Data Information Part";
}  // namespace part_name

}  // namespace qel::core::loaders::ieee695
