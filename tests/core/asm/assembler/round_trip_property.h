// The round trip as a property of one window of bytes: what the decoder
// makes of them, written back as source, assembles again.
#pragma once

#include "core/target/error_state.h"
#include "rebuilt_line.h"
#include "round_trip_exceptions.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace qel::asm_::line::test {

struct RoundTripResult {
    bool checked = false;                // the bytes hold an instruction the property covers
    const Exception* excepted = nullptr;  // the exception that applied, if any
    std::optional<std::string> fault;    // what went wrong
};

inline std::string bytesText(std::span<const std::uint8_t> bytes) {
    std::string text;
    char pair[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

inline RoundTripResult roundTrip(std::span<const std::uint8_t> bytes, std::uint32_t address) {
    RoundTripResult result;
    const Instruction in = decode(bytes, address);
    if (!in.ok() || in.mnemonic == Mnemonic::Unknown) return result;
    const std::span<const std::uint8_t> encoded = bytes.first(in.length);
    const auto rebuilt = rebuiltLine(in);
    if (!rebuilt) return result;  // an operand the decoder marks invalid
    result.checked = true;
    const Spared spared = sparedFor(in, encoded);
    result.excepted = spared.first;
    const bool checkExact = !spared.exact;
    const bool checkListing = !spared.listing;
    const std::string at = bytesText(encoded) + ": ";

    if (checkExact) {
        const auto exact = assembleAt(address, *rebuilt);
        if (!exact) {
            result.fault = at + "\"" + *rebuilt + "\" fails with " + std::to_string(core::errorState().error());
            return result;
        }
        if (!std::equal(exact->begin(), exact->end(), encoded.begin(), encoded.end())) {
            result.fault = at + "\"" + *rebuilt + "\" gives " + bytesText(*exact);
            return result;
        }
    }
    if (!checkListing) return result;
    const std::string listing = assemblableListing(in);
    const auto again = assembleAt(address, listing);
    if (!again) {
        result.fault = at + "listing \"" + listing + "\" fails with " + std::to_string(core::errorState().error());
        return result;
    }
    // The listing's own form may be longer than the room left below the top.
    if (std::uint64_t{address} + again->size() - 1 > kTopAddress) return result;
    const Instruction redecoded = decode(*again, address);
    if (!sameOperation(in, redecoded) || redecoded.length != again->size())
        result.fault = at + "listing \"" + listing + "\" decodes as \"" + instructionText(redecoded, {}) + "\"";
    return result;
}

}  // namespace qel::asm_::line::test
