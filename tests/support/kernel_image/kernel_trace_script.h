// What a real-time kernel leaves in the real-time trace, and the kernel
// image that goes with it: the kernel's trace symbols at fixed addresses,
// the interrupt vector table and the nine fixed vector slots at the top of
// memory with labelled and unlabelled handlers; cycle arrays of every class
// the kernel trace reads (vector halves, byte writes on each lane, service
// call words and end-of-call bytes, ignored cycles, any times); and a
// kernel script that turns a list of events (service calls, interrupts,
// idle) into the cycles the kernel writes for them.
#pragma once

#include "core/api/in2.h"
#include "tests/support/kernel_image/kernel_image.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

// Where the kernel keeps what the trace records.
struct KernelTraceLayout {
    std::uint32_t runTsk = 0x4101;  // odd: its byte rides the upper lane
    std::uint32_t sysTrc = 0x4110;
    std::uint32_t tcbStat = 0x4120;  // task 1 even, task 2 odd, ...
    std::uint32_t intVector = 0x4200;
    std::uint32_t tcbEntries = 0x4300;
    std::uint32_t tasks = 5;
};

inline constexpr std::uint32_t kFixedVectorSlots = 0xFFFFDC;
inline constexpr std::uint32_t kFirstFixedVectorNumber = 100;

// The handler of a table vector (0-63) or fixed vector (100-108), and its
// label: even vectors have one ("vec_12", "fixed_102"), odd ones none.
std::uint32_t vectorHandler(std::uint32_t vector);
std::optional<std::string> vectorHandlerLabel(std::uint32_t vector);
// Task entries: "task_1" ... at their own addresses.
std::uint32_t taskEntry(std::uint32_t id);

struct KernelTraceImageOptions {
    KernelTraceLayout layout;
    std::uint32_t knVersion = 0x1200;
    std::optional<std::uint32_t> farMsgModel;
    // Interrupts the kernel manages: each gets its "__INTOS_<n>" symbol.
    std::set<std::uint32_t> managedInterrupts;
    // Symbols left out of the image.
    std::set<std::string> omitted;
};

// The symbols __RUNtsk, __SYS_TRC, __TCB_stat, __NUM_TSK, __INT_VECTOR,
// __D_TCB_ENT, kn_version, FAR_MSG_MODEL when asked for and the
// __INTOS_<n> of the managed interrupts; the tables placed at the layout's
// addresses, the fixed slots ending at the top of memory.
KernelImage kernelTraceImage(const KernelTraceImageOptions& options);

// How a byte write shows its byte: Bus, the byte-bus flag with the byte in
// bits 0-7 whatever the address; Lane, no flag, an odd address's byte in
// bits 8-15 and an even one's in bits 0-7 (the other half holds junk).
enum class ByteLane { Bus, Lane };

// Cycle arrays as the trace records them; each cycle takes the current
// time, which then moves on by the step.
class KernelCycles {
public:
    explicit KernelCycles(KernelTraceLayout layout = {}) : layout_(layout) {}

    const KernelTraceLayout& layout() const { return layout_; }
    double time() const { return time_; }
    // The next cycle's time (equal or zero times are fine) and the step.
    KernelCycles& at(double time) {
        time_ = time;
        return *this;
    }
    KernelCycles& step(double step) {
        step_ = step;
        return *this;
    }

    // The two half-word reads of a vector slot: the slot (lower) and slot +
    // 2 (upper); 0-63 in the table, 100-108 in the fixed area.
    KernelCycles& lowerHalf(std::uint32_t vector);
    KernelCycles& upperHalf(std::uint32_t vector);
    KernelCycles& enter(std::uint32_t vector) { return lowerHalf(vector).upperHalf(vector); }

    KernelCycles& runTask(std::uint8_t id, ByteLane lane = ByteLane::Lane);
    KernelCycles& taskStatus(std::uint32_t id, std::uint8_t status, ByteLane lane = ByteLane::Lane);
    KernelCycles& sysTrcWord(std::uint16_t value);
    KernelCycles& endOfCall(ByteLane lane = ByteLane::Bus);
    // A byte or word write anywhere (a cycle the kernel trace has no class
    // for when the address is not the kernel's).
    KernelCycles& byteWrite(std::uint32_t address, std::uint8_t value, ByteLane lane = ByteLane::Lane);
    KernelCycles& wordWrite(std::uint32_t address, std::uint16_t value);
    // A cycle the trace marks as not to be used.
    KernelCycles& ignored();
    KernelCycles& cycle(std::uint32_t address, std::uint32_t data, std::uint16_t status);

    const std::vector<QelTraceRecord>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }

private:
    std::uint32_t slot(std::uint32_t vector) const;

    KernelTraceLayout layout_;
    std::vector<QelTraceRecord> records_;
    double time_ = 0;
    double step_ = 10;
};

// One service call as the kernel traces it: the entry through its vector;
// the function code (not written through 58-61, whose five first words the
// analysis makes itself) and the four input slots; then the status bytes of
// the tasks it changes and the task it dispatches; then, when it returns,
// the error code and three output slots (the last of them ends the call),
// else the end-of-call byte. A dispatch to task 0 (idle) ends the call at
// once: nothing follows it.
struct ServiceCall {
    std::uint32_t vector = 63;
    std::uint16_t code = 0;
    std::vector<std::uint16_t> inputs{};  // up to four, the rest written as 0
    std::vector<std::pair<std::uint32_t, std::uint8_t>> states{};  // task id, status byte
    std::optional<std::uint8_t> dispatch{};
    bool returns = true;
    std::uint16_t error = 0;
    std::vector<std::uint16_t> outputs{};  // up to three, the rest written as 0
};

// A call the script made: its vector, its code (0x101 through 58-61) and
// the time of the vector read that entered it.
struct ScriptedCall {
    std::uint32_t vector = 0;
    std::uint16_t code = 0;
    double entered = 0;
};

class KernelScript {
public:
    explicit KernelScript(KernelTraceLayout layout = {}) : cycles_(layout) {}

    KernelScript& call(const ServiceCall& call);
    // An interrupt handler entered through its vector: one the kernel
    // manages returns through a call of vector 61; another ends at the
    // next kernel cycle, nested ones together.
    KernelScript& interrupt(std::uint32_t vector);
    // Idle ends when the kernel dispatches a task and ends the call it is in.
    KernelScript& wake(std::uint8_t task);
    // The end of a call whose start the trace did not keep: its last words
    // and the end-of-call byte.
    KernelScript& tailOfCall(const std::vector<std::uint16_t>& words);
    KernelScript& pause(double time);

    KernelCycles& cycles() { return cycles_; }
    const std::vector<QelTraceRecord>& records() const { return cycles_.records(); }
    const std::vector<ScriptedCall>& calls() const { return calls_; }

private:
    KernelCycles cycles_;
    std::vector<ScriptedCall> calls_;
};

// Rounds of three tasks' life with the kernel: task 1 waits for semaphore
// 1 (wai_sem) and task 2 runs; two nested interrupts the kernel does not
// manage; interrupt 20 (managed: give the image __INTOS_20) signals the
// semaphore (isig_sem) and returns through ret_int to task 1; task 1
// delays (dly_tsk) into idle until task 3 is woken; task 3 signals
// (sig_sem), disables dispatch (dis_dsp) and exits (ext_tsk), task 1
// ready again and dispatched.
// The first round's interrupt also issues wup_tsk, which only tasks may.
// About 70 cycles a round.
KernelScript kernelScriptRounds(int rounds, KernelTraceLayout layout = {});

}  // namespace qel::test
