/*
 * Turns core queries into the address limit, unit size and mapping answers the memory commands
 * work from, asking the core afresh on each call.
 */
#include "targetgui/command/memory_units.h"

#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/core_functions.h"

namespace qel::targetgui {

std::uint32_t topAddress() {
    return static_cast<std::uint32_t>(core().IN1_Get_mcu_info(mcu_query::kTopAddress));
}

std::optional<std::uint32_t> unitSize(std::int32_t sizeQuery) {
    const std::int32_t size = core().IN1_Get_mcu_info(sizeQuery);
    if (size == 2 || size == 4) return static_cast<std::uint32_t>(size);
    fail(cmd_error::kUnknownCommand);
    return std::nullopt;
}

bool isMapped(std::uint32_t start, std::uint32_t end) {
    std::uint32_t mapped = 0;
    std::uint32_t attribute = 0;
    // Both tests count: the mapped flag is looked at only when the call itself has returned 1.
    return core().IN1_Check_Map(start, end, &mapped, &attribute) == 1 && mapped != 0;
}

}  // namespace qel::targetgui
