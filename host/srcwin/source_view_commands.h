// The command ids of the source and program windows' menu, tool bar and
// context menu, and of the standard edit commands they answer.
#pragma once

#include <cstdint>

namespace qel::srcwin::cmd {

// The ids are compile-time constants and must stay distinct, since one number has to stand for one
// command.
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kTab = 42001;
inline constexpr std::uint32_t kColor = 42002;
inline constexpr std::uint32_t kViewSource = 42003;
inline constexpr std::uint32_t kViewAddress = 42004;
inline constexpr std::uint32_t kViewPC = 42005;
inline constexpr std::uint32_t kMode = 42006;
// The mode ids run disassembly, mixed, source, while DisplayMode numbers source 0, disassembly 1
// and mixed 2, so a mode can't be had by subtracting from the id.
inline constexpr std::uint32_t kDisasmMode = 42007;
inline constexpr std::uint32_t kMixMode = 42008;
inline constexpr std::uint32_t kSourceMode = 42009;
inline constexpr std::uint32_t kLineArea = 42010;
inline constexpr std::uint32_t kAddressArea = 42011;
inline constexpr std::uint32_t kCodeArea = 42012;
inline constexpr std::uint32_t kLineAssemble = 42013;
inline constexpr std::uint32_t kCoverageOnOff = 42014;
inline constexpr std::uint32_t kCoverageBase = 42015;
inline constexpr std::uint32_t kCoverageClear = 42016;
inline constexpr std::uint32_t kCoverageRefresh = 42017;
inline constexpr std::uint32_t kView = 42018;
inline constexpr std::uint32_t kJumpToFunction = 42019;
inline constexpr std::uint32_t kOpenSourceWindow = 42020;
inline constexpr std::uint32_t kAddCWatch = 42021;
inline constexpr std::uint32_t kAddCWatchPointer = 42022;
inline constexpr std::uint32_t kAddAsmWatch = 42023;
inline constexpr std::uint32_t kBitAddAsmWatch = 42024;
inline constexpr std::uint32_t kOpenEditor = 42025;
inline constexpr std::uint32_t kSetPcHere = 42026;
inline constexpr std::uint32_t kOpenWithZat = 42027;
// Counting both ends, the block spans 51 ids, so a new command needs a number outside 42050 to
// 42100.
inline constexpr std::uint32_t kFirstHardwareEvent = 42050;
inline constexpr std::uint32_t kLastHardwareEvent = 42100;
inline constexpr std::uint32_t kEditOn = 42801;
inline constexpr std::uint32_t kEditSave = 42802;
inline constexpr std::uint32_t kEditSaveAs = 42803;
inline constexpr std::uint32_t kSaveMix = 42804;
inline constexpr std::uint32_t kEditSaveAll = 42810;
// This id and the next lie below the 42000 block, so a range test over that block misses them.
inline constexpr std::uint32_t kCome = 41203;
inline constexpr std::uint32_t kBreak = 41213;
// The edit ids leave gaps, such as 57633, so they are matched one by one and not as a range.
inline constexpr std::uint32_t kDelete = 57632;
inline constexpr std::uint32_t kCopy = 57634;
inline constexpr std::uint32_t kCut = 57635;
inline constexpr std::uint32_t kFind = 57636;
inline constexpr std::uint32_t kPaste = 57637;
inline constexpr std::uint32_t kUndo = 57643;

}  // namespace qel::srcwin::cmd

// The core's capability queries that both the windows' menus and their
// commands ask.
namespace qel::srcwin {
inline constexpr std::int32_t kServiceCoverage = 279;
inline constexpr std::int32_t kServiceLineAssembler = 1023;
}  // namespace qel::srcwin
