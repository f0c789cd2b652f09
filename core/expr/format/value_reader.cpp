/*
 * Turns the TargetFailure of a refused read into an empty optional, so formatters can test for it.
 * Other exceptions pass through, and pointers are read unsigned at the target's pointer size.
 */
#include "core/expr/format/value_reader.h"

#include "core/expr/eval_errors.h"

namespace qel::core::expr::format {

std::optional<std::uint32_t> ValueReader::read(std::uint32_t address, std::uint32_t bytes,
                                               bool sign) {
    try {
        return target_.read(address, bytes, sign);
    } catch (const TargetFailure&) {
        return std::nullopt;
    }
}

std::optional<std::uint32_t> ValueReader::pointer(std::uint32_t address) {
    return read(address, target_.pointerSize(), false);
}

}  // namespace qel::core::expr::format
