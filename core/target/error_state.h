// The current error and its parameter slots, held once per process.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::core {

class ErrorState {
public:
    static constexpr int kSlots = 10;
    // A slot's text holds this many characters including the terminating zero.
    static constexpr std::size_t kTextSize = 512;

    struct Slot {
        std::uint32_t value = 0;
        std::array<char, kTextSize> text{};
    };

    std::uint32_t error() const { return error_; }
    void setError(std::uint32_t error) { error_ = error; }
    void clear();

    // Slots outside 0-9 read as zero and empty and ignore writes.
    std::uint32_t value(int slot) const;
    void setValue(int slot, std::uint32_t value);
    const char* text(int slot) const;
    // Longer texts are cut to the slot, never written past it.
    void setText(int slot, std::string_view text);

    // Raises an error with a numeric and/or text parameter in slot 0.
    void raise(std::uint32_t error) { error_ = error; }
    void raise(std::uint32_t error, std::uint32_t value) {
        setValue(0, value);
        error_ = error;
    }
    void raise(std::uint32_t error, std::string_view text) {
        setText(0, text);
        error_ = error;
    }

private:
    std::uint32_t error_ = 0;
    std::array<Slot, kSlots> slots_{};
};

// The whole state copied out, to be put back after something that may change it
// (an event's handlers must not replace an error that is waiting to be shown).
class SavedErrorState {
public:
    explicit SavedErrorState(const ErrorState& state) : saved_(state) {}
    void restore(ErrorState& state) const { state = saved_; }

private:
    ErrorState saved_;
};

ErrorState& errorState();

// Raises the error and gives false, the failure of an operation that answers
// with a bool.
inline bool raiseFailure(std::uint32_t error) {
    errorState().raise(error);
    return false;
}

}  // namespace qel::core
