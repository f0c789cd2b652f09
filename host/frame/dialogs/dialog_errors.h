// How a dialog's checks report a refusal: the core's current error, a
// numbered error of the error table (with a value where its text has one),
// or a beep. The program shows them through the host error module; tests
// record them.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>

namespace qel::host {

struct DialogErrors {
    std::function<void()> showCurrent;
    std::function<void(int number)> show;
    std::function<void(int number, std::uint32_t value)> showValue;
    std::function<void()> beep;

    void current() const {
        if (showCurrent) showCurrent();
    }
    void number(int value) const {
        if (show) show(value);
    }
    void numberWithValue(int number, std::uint32_t value) const {
        if (showValue) showValue(number, value);
    }
    void ring() const {
        if (beep) beep();
    }
};

// The host error module's forms.
QEL_EXPORT DialogErrors standardDialogErrors();

}  // namespace qel::host
