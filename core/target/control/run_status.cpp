/*
 * Answers status questions by asking the monitor afresh on each call and unpacking the reply into
 * plain integers; nothing is kept between calls. Both methods branch on highFunction(), because
 * the two sorts of target reply with different structures. The return value only tells whether the
 * call went through; the answers travel through pointers, which may be null.
 */
#include "core/target/control/run_status.h"

#include "core/target/control/target_control.h"

namespace qel::core::control {

int RunStatus::field(std::int32_t selector, std::int32_t* value) {
    auto& run = t_.monitor().run;
    std::int32_t result = 0;
    if (!t_.highFunction()) {
        monitor::RunStateLow low;
        if (!run.runStateLow(low).ok()) return 0;
    } else {
        monitor::RunStateHigh high;
        if (!run.runStateHigh(high).ok()) return 0;
        const auto& s = high.status;
        // With s[1] = 6, selector 280 gives 0, 281 gives 1 and 282 gives 1. An unknown selector
        // still succeeds, with 0.
        switch (selector) {
        case 277: result = s[0] & 1; break;
        case 278: result = (s[0] >> 1) & 1; break;
        case 279: result = (s[0] >> 2) & 1; break;
        case 280: result = s[1] & 1; break;
        case 281: result = (s[1] >> 1) & 1; break;
        case 282: result = (s[1] >> 2) & 3; break;
        case 283: result = s[2]; break;
        case 284: result = s[3] & 3; break;
        default: break;
        }
    }
    if (value) *value = result;
    return 1;
}

int RunStatus::breakReason(std::int32_t* first, std::int32_t* second, std::int32_t* third) {
    auto put = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        if (first) *first = a;
        if (second) *second = b;
        if (third) *third = c;
    };
    put(0, 0, 0);
    // A target that is not known to be stopped yields 1 with three zeros, so 1 alone does not
    // prove a stop.
    if (!t_.run().checkRunning()) return 1;
    auto& run = t_.monitor().run;
    std::uint32_t pc = 0;
    if (t_.highFunction()) {
        std::array<std::int32_t, 9> s{};
        monitor::RunStateHigh state;
        if (!run.stopHigh(s, pc, state).ok()) return 0;
        // Each entry is masked and moved to its own bit position: s[0] = 3, s[1] = 2, s[2] = 1 and
        // the rest 0 pack to 0x123.
        put((s[0] & 15) + (s[1] & 3) * 16 + (s[2] & 15) * 256 + (s[3] & 3) * 4096 + (s[4] & 15) * 65536,
            (s[5] & 15) + (s[6] & 15) * 16 + (s[7] & 3) * 256 + (s[8] & 15) * 4096, static_cast<std::int32_t>(pc));
        return 1;
    }
    std::int32_t cause = 0;
    monitor::RunStateLow state;
    if (!run.stopLow(cause, pc, state).ok()) return 0;
    put(cause & 7, 0, static_cast<std::int32_t>(pc));
    return 1;
}

}  // namespace qel::core::control
