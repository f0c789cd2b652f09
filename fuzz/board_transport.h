// A transport library made of a simulated board in this process: what the
// core sends is handed to the board's monitor at once, and a receive takes
// the board's replies, failing at once as a time-out when none is left. So
// the real core answers every target request as it does over qelvarsim,
// without a process, a socket or a wait.
#pragma once

namespace qel::fuzz {

// Drops replies nobody read and any part of a frame the monitor holds, so
// that one input's raw blocks do not reach the next input's requests.
void resetBoardTransport();

}  // namespace qel::fuzz
