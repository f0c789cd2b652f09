// A small program's debugging information entered through the writer
// exports exactly as a program reader enters it, unit by unit:
//
//   unit 1 "main.c" 0x1000-0x1FFF, sources main.c, defs.h
//     types     int (global), u8 typedef of unsigned char (global),
//               Base, Derived : Base with static count, field, get(), Inner
//     globals   counter (400), cache (401, static of this unit)
//     main      0x1000-0x10FF (200), param argc, local counter (shadows)
//       block   0x1010-0x1080 local i (403)
//         block 0x1020-0x1040 local i (404, shadows)
//     f(int)    0x1100-0x113F (101)   f(char) 0x1140-0x117F (102)
//     f(long)   declaration without code (103)
//     helper    0x1200-0x12FF (201, static of this unit), nested function
//               nested 0x1240-0x127F (202) opened with AddSubLocalScope
//     Derived::get 0x1300-0x133F (110)
//   unit 2 "Util.c" 0x2000-0x2FFF
//     cache (410, static of this unit), util 0x2000-0x20FF (210)
//       local k (411)
#pragma once

#include <cstdint>

#include "core/api/cppdb.h"

namespace ids {
inline constexpr std::uint32_t kInt = 2, kUChar = 3, kU8 = 4, kBase = 12, kDerived = 13,
                               kInner = 14, kIntPtr = 15;
inline constexpr std::uint32_t kFInt = 101, kFChar = 102, kFLong = 103, kGet = 110;
inline constexpr std::uint32_t kMain = 200, kHelper = 201, kNested = 202, kUtil = 210;
inline constexpr std::uint32_t kArgc = 300, kCounter = 400, kCache = 401, kLocalCounter = 402,
                               kI = 403, kInnerI = 404, kCount = 405, kField = 406,
                               kNestedLocal = 407, kUtilCache = 410, kK = 411, kHelperLocal = 412;
inline constexpr std::uint32_t kMainUnit = 1, kUtilUnit = 2;
}  // namespace ids

CVLocationImpl* makeStep(std::uint32_t op, std::uint32_t operand1 = 0, std::uint32_t operand2 = 0);
CVFunctionImpl* makeFunction(std::uint32_t low, std::uint32_t high);
CVVariableImpl* makeVariable(std::uint32_t typeId, bool external = false);

// Creates the one database, fills it and ends the load; destroys it when
// the fixture goes.
struct DebugProgram {
    DebugProgram();
    ~DebugProgram();
    DebugProgram(const DebugProgram&) = delete;
    DebugProgram& operator=(const DebugProgram&) = delete;
};
