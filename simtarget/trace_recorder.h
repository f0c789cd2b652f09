#pragma once
// The board's real-time trace: every bus cycle of running and stepping,
// as the processor's bus shows it. Code is fetched into a modelled prefetch
// queue (a word per cycle, a byte per cycle in byte-wide areas); the cycle
// after an instruction starts carries the queue status that says how many
// bytes left the queue; data accesses and vector reads follow with their
// width and direction. Up to 65,536 cycles are kept, numbered so that the
// pass point (or, without one, the last cycle) is cycle 0.

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "simtarget/bus_log.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

struct SimTraceCycle {
    uint32_t address = 0;
    uint16_t data = 0;
    uint16_t status = 0;
    uint64_t time = 0;  // 40 bits
};

class TraceRecorder {
public:
    static constexpr std::size_t kCapacity = 65536;
    static constexpr int32_t kLowest = -32768;
    static constexpr int32_t kHighest = 32767;

    void setByteWideAreas(std::vector<MemoryArea> areas) { byteWide_ = std::move(areas); }

    // A run or step begins at `pc`: the recording starts afresh there.
    void runStarted(uint32_t pc);
    // An instruction executed; `nextPc` is where the program went on.
    void executed(const BusLog& log, uint32_t nextPc, const TargetMemory& memory);
    // The run or step ended: the last queue status gets its carrying cycle.
    void settle();
    // The pass point is the cycle recorded last.
    void markPass();
    bool passed() const { return passIndex_ >= 0; }

    void clear();
    void stop() { recording_ = false; }
    void restart() {
        clear();
        recording_ = true;
    }

    bool empty() const { return cycles_.empty(); }
    // First and last cycle numbers; nullopt-like (false) when empty.
    bool range(int32_t& first, int32_t& last) const;
    // Cycle by its number; nullptr outside the range.
    const SimTraceCycle* at(int32_t number) const;
    std::size_t size() const { return cycles_.size(); }
    uint64_t now() const { return time_; }

private:
    bool byteWide(uint32_t address) const;
    void emit(uint32_t address, uint16_t data, uint16_t status);
    void flush(uint32_t pc);
    void fetch(const TargetMemory& memory);
    void access(const BusAccess& a);

    std::vector<MemoryArea> byteWide_;
    std::deque<SimTraceCycle> cycles_;
    int64_t dropped_ = 0;     // cycles fallen out of the front
    int64_t passIndex_ = -1;  // absolute index of the pass point
    bool recording_ = true;
    uint64_t time_ = 0;

    // The queue model.
    uint32_t fetchAddress_ = 0;
    uint32_t queued_ = 0;
    int firstFetches_ = 0;  // how many coming fetches are first fetches
    bool synced_ = false;
    uint16_t pendingStatus_ = 0;
};

}  // namespace qel::sim
