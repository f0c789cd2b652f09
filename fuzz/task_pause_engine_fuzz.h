// The task-pause half of the task trace fuzz target: the pause engine, the
// pause states and the list's rows on a core whose memory, symbols, run
// state and kernel answers come from the input.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzzTaskPauseEngine(const std::uint8_t* data, std::size_t size);
