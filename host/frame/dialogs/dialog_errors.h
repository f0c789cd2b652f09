// How a dialog's checks report a refusal: the core's current error, a
// numbered error of the error table (with a value where its text has one),
// or a beep. The program shows them through the host error module; tests
// record them.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qel::host {

struct DialogErrors {
    std::function<void()> showCurrent;
    std::function<void(int number)> show;
    std::function<void(int number, std::uint32_t value)> showValue;
    // The numbered error with lines that say where (a file, its lines).
    std::function<void(int number, const std::string& detail)> showDetail;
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
    void numberWithDetail(int value, const std::string& detail) const {
        if (showDetail)
            showDetail(value, detail);
        else
            number(value);
    }
    void ring() const {
        if (beep) beep();
    }
};

// The host error module's forms.
QEL_EXPORT DialogErrors standardDialogErrors();

}  // namespace qel::host
