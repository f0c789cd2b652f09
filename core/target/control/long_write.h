// A write of target memory that takes many monitor commands (a value array,
// a fill, a byte string): one piece of target work for its whole length.
//
// Semantics:
//   - the target's turn is held from the first command to the last, so a
//     STOP given meanwhile (a client's Stop_exe, the tool bar's Stop) is
//     bound to the write and not to any single command of it, and no other
//     call starts in between;
//   - between two commands the windows and the automation clients are
//     served, one pass of the message pump, once kServeEvery has passed
//     since they last were: a long write over a fast link otherwise never
//     waits, and nothing else would run;
//   - a STOP bound to the write ends it at the next command: the write
//     raises kErrWriteStopped with the bytes written so far (slot 0) and the
//     bytes asked for (slot 1), and the rest is left unwritten; the bytes
//     written are the first of the range, or its last for a copy that runs
//     downwards (a destination above its source and overlapping it);
//   - where the bytes written so far are not whole from either end (the
//     units of a piece a downward copy writes upwards), the write serves
//     without taking a STOP, which waits for its next command;
//   - a STOP that comes after the last command is left to the turn, which
//     drops it as the write ends (nothing runs that it could stop);
//   - a STOP the write took goes back to the turn: work around the write (a
//     command line's fill) ends too, and a target that runs is stopped as
//     the turn ends; it never outlives the turn.
#pragma once

#include "core/target/target_work_gate.h"
#include "platform/window/target_turn.h"

#include <chrono>
#include <cstdint>

namespace qel::core::control {

// "The writing has stopped as your request after %d of %d bytes; the rest is
// not written."
inline constexpr std::uint32_t kErrWriteStopped = 16390;

class LongWrite {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kServeEvery{20};

    // `total`: the bytes the write asks for, as its error will say.
    explicit LongWrite(std::uint64_t total);
    LongWrite(const LongWrite&) = delete;
    LongWrite& operator=(const LongWrite&) = delete;

    // False when the turn was refused (the error is raised): the write must
    // send nothing.
    explicit operator bool() const { return bool(turn_); }

    // Before the next command, with `done` bytes whole from the start of the
    // range (from its end for a downward copy): true to go on; false once a
    // STOP ended the write (its error raised).
    bool goOn(std::uint64_t done);
    // Before a command after which a STOP could not say how far the write
    // got: serves when due (true when it did), and leaves a STOP for the
    // next goOn.
    bool serve();
    bool stopped() const { return stopped_; }

private:
    // Taken inside other work's turn; set before the turn is taken.
    const bool nested_;
    const WorkTurn turn_;
    // A STOP the write took ends more than the write: the work around it (a
    // command line) ends too, and a target that runs is stopped as the turn
    // ends. Declared after the turn, so that it gives the STOP back inside it.
    const win::TakenStopGoesBack stopGoesBack_;
    std::uint64_t total_;
    Clock::time_point served_;
    bool stopped_ = false;
};

}  // namespace qel::core::control
