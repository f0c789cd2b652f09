// How far a fuzz run has got, for scripts/fuzz-run's watchdog: the number
// of inputs begun and the number ended, two 64-bit counts in the file that
// $QELVAR_FUZZ_HEARTBEAT names, kept in a shared mapping so that a count
// costs a store, not a write. The file appears with the first input, so the
// watchdog tells a target that never reached one (no file), one inside an
// input (more begun than ended: the fuzzer's own time-out covers it) and
// one between inputs or at its exit (as many ended as begun, and no change).
#pragma once

#include <cstdint>

namespace qel::fuzz {

inline constexpr const char* kHeartbeatVariable = "QELVAR_FUZZ_HEARTBEAT";

class InputHeartbeat {
public:
    // The process's one heartbeat; it counts nothing when the variable is
    // unset or its file cannot be mapped.
    static InputHeartbeat& instance();

    void begin();
    void end();

    InputHeartbeat(const InputHeartbeat&) = delete;
    InputHeartbeat& operator=(const InputHeartbeat&) = delete;
    ~InputHeartbeat();

private:
    InputHeartbeat() = default;
    void map();

    bool mapped_ = false;
    volatile std::uint64_t* counts_ = nullptr;  // begun, ended
};

}  // namespace qel::fuzz
