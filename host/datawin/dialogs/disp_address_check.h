// The display-address dialog without its window: the address preset, the
// unit lengths it offers and the check of OK (the address evaluates, lies
// in the address space and is mapped).
#pragma once

#include "host/datawin/asmwatch/watch_target.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

class DispAddressCheck {
public:
    DispAddressCheck(const CoreFunctions& core, DialogErrors errors) : target_(core), errors_(std::move(errors)) {}

    // The address in upper-case hexadecimal, zero-filled to the target's
    // address digits.
    std::string addressText(std::uint32_t address) const;

    struct LengthChoice {
        std::string name;
        std::int32_t length;
    };
    // The name of a unit length: 1 "Byte"; 2 and 4 the first unit of that
    // width among Hword, Word, Dword, Lword; empty when the target has none.
    std::string lengthName(std::int32_t length) const;
    // Byte, then the 2- and 4-byte units the target has.
    std::vector<LengthChoice> lengthChoices() const;

    struct Result {
        std::uint32_t address = 0;
        std::int32_t length = 1;
    };
    // The address and length when OK may close the dialog. Without a
    // selected length the preset one stays.
    std::optional<Result> accept(const std::string& text, std::optional<std::int32_t> selectedLength,
                                 std::int32_t presetLength) const;

private:
    WatchTarget target_;
    DialogErrors errors_;
};

}  // namespace qel::host
