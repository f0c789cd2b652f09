// A copy of the core's current error, number and parameter slots, to set it
// again after later calls have replaced it; and the copy made and set again
// around work that only asks questions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

class ErrorSnapshot {
public:
    static ErrorSnapshot capture();
    void restore() const;
    std::uint32_t number() const { return number_; }

private:
    std::uint32_t number_ = 0;
    std::array<std::uint32_t, 10> values_{};
    std::array<std::string, 10> texts_{};
};

// The current error as it was when the scope began is the current error when
// it ends: what ran in between (windows asking whether their commands are
// usable) failed for nobody who reads the error. Does nothing without a
// core.
class ErrorKept {
public:
    ErrorKept();
    ~ErrorKept();
    ErrorKept(const ErrorKept&) = delete;
    ErrorKept& operator=(const ErrorKept&) = delete;

private:
    std::optional<ErrorSnapshot> kept_;
};

}  // namespace qel::host
