// The kernel image of the task-pause tests: three tasks, the debugger
// interface's symbols (the debug mode byte and the request block as
// labels) and the saved context of the paused one. Each symbol can be
// removed (`omit`) or given a wrong value.
#pragma once

#include "tests/support/kernel_image/kernel_image.h"

#include <cstdint>

namespace qel::test {

// Saved contexts of tasks 2 and 3 lie above this stack pointer.
inline constexpr std::uint32_t kPauseStackTop = 0x4800;
// Task 2's saved program counter.
inline constexpr std::uint32_t kTask2SavedPc = 0x123456;

// Task 1 runs (state 1); 2 is ready and paused (bit 6) with its context
// saved at kPauseStackTop; 3 has the unaccepted state code 3 and starts
// where no label is.
KernelImage pauseKernel();

}  // namespace qel::test
