#include "core/target/core_frame.h"

#include <chrono>

namespace qel::core {
namespace {

std::chrono::milliseconds monotonicNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

constexpr std::chrono::milliseconds kDefaultPumpLimit{200};

}  // namespace

CoreFrame::CoreFrame()
    : events_(nullptr), pump_(monotonicNow, [] { return kDefaultPumpLimit; }) {}

CoreFrame& coreFrame() {
    static CoreFrame frame;
    return frame;
}

}  // namespace qel::core
