// The run state bits and the break cause of the second target layer.
#pragma once

#include <cstdint>

namespace qel::core::control {

class TargetControl;

class RunStatus {
public:
    explicit RunStatus(TargetControl& t) : t_(t) {}

    // One field of the run-state query, chosen by `selector` (277-284).
    int field(std::int32_t selector, std::int32_t* value);
    int breakReason(std::int32_t* first, std::int32_t* second, std::int32_t* third);

private:
    TargetControl& t_;
};

}  // namespace qel::core::control
