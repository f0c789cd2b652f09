/*
 * Evaluates the texts typed into two dialogs through WatchTarget and applies their range rules. A
 * refusal is reported through DialogErrors and returned as an empty optional, so callers need no
 * message of their own.
 */
#include "host/datawin/dialogs/cwatch_dialog_checks.h"

#include "host/datawin/asmwatch/watch_target.h"

namespace qel::host {

namespace {
constexpr int kErrorCWatchAddressRange = 2200;
}  // namespace

std::optional<ArrayRange> checkArraySize(const CoreFunctions& core, const DialogErrors& errors,
                                         const std::string& start, const std::string& end) {
    const WatchTarget target(core);
    const auto first = target.eval(start, 10, kSymbolsFirst);
    // The end is evaluated only once the start has succeeded.
    const auto last = first ? target.eval(end, 10, kSymbolsFirst) : std::nullopt;
    // Equal bounds pass: 3 and 3 are accepted, 4 and 3 ring.
    if (!first || !last || *first > *last) {
        errors.ring();
        return std::nullopt;
    }
    return ArrayRange{*first, *last};
}

std::optional<std::uint32_t> checkSrcAddress(const CoreFunctions& core, const DialogErrors& errors,
                                             const std::string& text, bool addressMode) {
    const WatchTarget target(core);
    const auto value = target.eval(text, addressMode ? 16 : 10, kLabelsFirst);
    if (!value) {
        errors.current();
        return std::nullopt;
    }
    if (addressMode && *value > static_cast<std::uint32_t>(target.topAddress())) {
        errors.number(kErrorCWatchAddressRange);
        return std::nullopt;
    }
    // The signed cast refuses 0 and also values from 0x80000000 up, which turn negative.
    if (!addressMode && static_cast<std::int32_t>(*value) <= 0) {
        errors.ring();
        return std::nullopt;
    }
    return value;
}

}  // namespace qel::host
