/*
 * Stores the error parameters in fixed slots, with one slot check guarding both reads and writes.
 */
#include "core/target/error_state.h"

#include <algorithm>
#include <cstring>

namespace qel::core {
namespace {

bool validSlot(int slot) { return slot >= 0 && slot < ErrorState::kSlots; }

}  // namespace

void ErrorState::clear() { *this = ErrorState{}; }

std::uint32_t ErrorState::value(int slot) const {
    return validSlot(slot) ? slots_[slot].value : 0;
}

void ErrorState::setValue(int slot, std::uint32_t value) {
    if (validSlot(slot)) slots_[slot].value = value;
}

const char* ErrorState::text(int slot) const { return validSlot(slot) ? slots_[slot].text.data() : ""; }

void ErrorState::setText(int slot, std::string_view text) {
    if (!validSlot(slot)) return;
    auto& target = slots_[slot].text;
    // One place is kept for the terminating zero: of 600 characters 511 are copied, and the zero
    // goes to index 511.
    const std::size_t n = std::min(text.size(), kTextSize - 1);
    std::memcpy(target.data(), text.data(), n);
    target[n] = '\0';
}

// Built on the first call, so code running during static initialization can use it too.
ErrorState& errorState() {
    static ErrorState state;
    return state;
}

}  // namespace qel::core
