// A small program's debugging information built by hand, the way a reader
// and the database would: records from their pools, names in an arena, ids
// in a name table, names in the scopes that define them.
//
//   unit "main.c" 0x1000-0x1FFF
//     main   0x1000-0x10FF  params argc, argv; local p (two-step location)
//       block 0x1010-0x1080  local i
//         block 0x1020-0x1040  local tmp, local i (shadows)
//       block 0x1090-0x10A0
//     helper 0x1100-0x11FF  param x
//   globals counter (external), cache (file-local static)
#pragma once

#include <cstdint>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_global_scope.h"
#include "core/debuginfo/cv_name_table.h"
#include "core/debuginfo/cv_scopes.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/symbols/string_arena.h"

namespace ids {
inline constexpr std::uint32_t kVoid = 1, kInt = 2, kUChar = 3, kUint8 = 4, kByte = 5,
                               kConstByte = 6, kIntPtr = 7, kIntPtrPtr = 8, kMatrix = 9,
                               kRow = 10, kFlags = 11, kBase = 12, kDerived = 13, kColor = 14,
                               kFuncType = 15, kInner = 16, kMemberPtr = 17, kTemp = 18,
                               kColorCopy = 19;
inline constexpr std::uint32_t kGet = 100, kF1 = 101, kF2 = 102, kF3 = 103, kG = 104;
inline constexpr std::uint32_t kMain = 200, kHelper = 201;
inline constexpr std::uint32_t kArgc = 300, kArgv = 301, kX = 302;
inline constexpr std::uint32_t kCounter = 400, kCache = 401, kI = 402, kTmp = 403, kInnerI = 404,
                               kP = 405, kCounterCopy = 406;
}  // namespace ids

struct ProgramFixture {
    ProgramFixture();
    ~ProgramFixture();

    const char* name(const char* text) { return arena.store(text); }
    CVLocationImpl* step(std::uint32_t op, std::uint32_t a = 0, std::uint32_t b = 0,
                         std::uint32_t count = 0);

    qel::core::CStringArena arena;
    CVNameTableImpl records;   // owns every record below
    CVGlobalScope global;
    CVFileScopeImpl* file = nullptr;
    CVLocalScopeImpl* mainScope = nullptr;
    CVLocalScopeImpl* block = nullptr;
    CVLocalScopeImpl* innerBlock = nullptr;
    CVLocalScopeImpl* lateBlock = nullptr;
    CVLocalScopeImpl* helperScope = nullptr;
};
