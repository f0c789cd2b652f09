// The error numbers the command language sets itself.
#pragma once

#include <cstdint>

namespace qel::targetgui::cmd_error {
inline constexpr std::int32_t kCannotExecute = 207;
inline constexpr std::int32_t kValueUnder = 2203;
inline constexpr std::int32_t kNestTooDeep = 2410;
// Set for a wrong number of arguments and also for an empty one, which arrives as a null pointer.
inline constexpr std::int32_t kSyntax = 2600;
// Handlers also return this when the core lacks the service they need, so the command appears not
// to exist on that target.
inline constexpr std::int32_t kUnknownCommand = 2601;
inline constexpr std::int32_t kTooManyAliases = 2602;
inline constexpr std::int32_t kNotACommand = 2603;
inline constexpr std::int32_t kNotNow = 2604;
inline constexpr std::int32_t kStartAboveEnd = 2608;
inline constexpr std::int32_t kReservedWord = 2609;
inline constexpr std::int32_t kNotSupported = 2610;
inline constexpr std::int32_t kFileNotFound = 2611;
inline constexpr std::int32_t kDataOutOfRange = 2612;
inline constexpr std::int32_t kNoSuchDirectory = 2613;
inline constexpr std::int32_t kEndOfList = 6000;
// The assembler sets this for a typed start above the top address and for an instruction that runs
// past it.
inline constexpr std::int32_t kAddressOutOfRange = 6601;
inline constexpr std::int32_t kCountOver = 6613;
inline constexpr std::int32_t kStillRunning = 16213;
}  // namespace qel::targetgui::cmd_error
