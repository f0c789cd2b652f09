/*
 * Builds the two sides of a kernel trace test: an image whose tables lie at the layout's
 * addresses, and trace records of accesses to those same addresses. Both take handler addresses
 * from `vectorHandler`, so a vector read in the records carries what the image holds in that slot.
 * `KernelScript` turns events into calls on `KernelCycles`, whose methods all end in `cycle`,
 * where the record gets its time. The image and the script must be given the same layout, or the
 * records point at places the image does not describe.
 */
#include "tests/support/kernel_image/kernel_trace_script.h"

#include "core/target/trace/trace_record.h"

#include <stdexcept>
#include <string>

namespace qel::test {

namespace {

namespace bit = qel::core::trace::bit;

// Nine slots of four bytes from 0xFFFFDC end exactly at 0xFFFFFF, the top of memory.
constexpr std::uint32_t kFixedVectorCount = 9;
// Handlers and task entries lie at these offsets of the code section.
constexpr std::uint32_t kTableHandlers = 0x100;
// The 64 table handlers, 0x10 apart from 0x100, end before 0x500, and the nine fixed ones end
// before 0x890. The areas therefore stay apart, as the image's label offsets must differ.
constexpr std::uint32_t kFixedHandlers = 0x800;
constexpr std::uint32_t kTaskEntries = 0x900;
// Fills the half of the data word that does not carry the byte, so a reader that takes the wrong
// half gets 0xA5 and not a plausible zero.
constexpr std::uint8_t kJunk = 0xA5;

bool fixedVector(std::uint32_t vector) {
    return vector >= kFirstFixedVectorNumber && vector < kFirstFixedVectorNumber + kFixedVectorCount;
}

// Accepts 0 to 63 and 100 to 108; 64 to 99 and anything above 108 throw.
void checkVector(std::uint32_t vector) {
    if (vector >= 64 && !fixedVector(vector)) throw std::invalid_argument("no vector " + std::to_string(vector));
}

// The address is set after construction because the constructor's third argument is `at`, which
// would make the table a bare symbol with no entries in the image.
KernelImage::Table placed(int unit, std::vector<std::uint32_t> values, std::uint32_t address) {
    KernelImage::Table table(unit, std::move(values));
    table.placedAt = address;
    return table;
}

}  // namespace

// Handlers are 0x10 bytes apart: vector 12 gives 0x10000 + 0x100 + 0xC0 = 0x101C0, and fixed
// vector 102 gives 0x10000 + 0x800 + 0x20 = 0x10820.
std::uint32_t vectorHandler(std::uint32_t vector) {
    checkVector(vector);
    if (fixedVector(vector)) return kCodeBase + kFixedHandlers + 0x10 * (vector - kFirstFixedVectorNumber);
    return kCodeBase + kTableHandlers + 0x10 * vector;
}

// The range is checked before the parity, so 65 throws and is not taken for an unlabelled vector.
std::optional<std::string> vectorHandlerLabel(std::uint32_t vector) {
    checkVector(vector);
    if (vector % 2) return std::nullopt;
    return fixedVector(vector) ? "fixed_" + std::to_string(vector) : "vec_" + std::to_string(vector);
}

// Identifiers start at 1, so task 1 lies at 0x10910. The identifier is not checked.
std::uint32_t taskEntry(std::uint32_t id) { return kCodeBase + kTaskEntries + 0x10 * id; }

KernelImage kernelTraceImage(const KernelTraceImageOptions& options) {
    const KernelTraceLayout& l = options.layout;
    KernelImage k;
    k.startupUnit.clear();
    k.values = {{"__NUM_TSK", l.tasks}, {"kn_version", options.knVersion}};
    if (options.farMsgModel) k.values["FAR_MSG_MODEL"] = *options.farMsgModel;
    for (const std::uint32_t n : options.managedInterrupts) k.values["__INTOS_" + std::to_string(n)] = 1;

    // The position in this list is the vector number, as `slot` reckons with four bytes per vector
    // from the table's start.
    std::vector<std::uint32_t> table;
    for (std::uint32_t n = 0; n < 64; ++n) table.push_back(vectorHandler(n));
    std::vector<std::uint32_t> fixed;
    for (std::uint32_t v = kFirstFixedVectorNumber; v < kFirstFixedVectorNumber + kFixedVectorCount; ++v)
        fixed.push_back(vectorHandler(v));
    std::vector<std::uint32_t> entries;
    for (std::uint32_t id = 1; id <= l.tasks; ++id) entries.push_back(taskEntry(id));
    // In the default layout the 64 vectors fill 0x4200 to 0x42FF, and the task entries follow
    // directly at 0x4300.
    k.tables = {
        {"__RUNtsk", placed(1, {1}, l.runTsk)},
        {"__SYS_TRC", placed(2, {0}, l.sysTrc)},
        {"__TCB_stat", placed(1, std::vector<std::uint32_t>(l.tasks, 0), l.tcbStat)},
        {"__INT_VECTOR", placed(4, table, l.intVector)},
        {"__D_TCB_ENT", placed(4, entries, l.tcbEntries)},
        {"__fixed_vectors", placed(4, fixed, kFixedVectorSlots)},
    };
    // Labels are kept as offsets of the code section, hence the base is taken off the handler's
    // address again.
    for (std::uint32_t n = 0; n < 64; ++n) {
        if (const auto label = vectorHandlerLabel(n)) k.labels[*label] = vectorHandler(n) - kCodeBase;
    }
    for (std::uint32_t v = kFirstFixedVectorNumber; v < kFirstFixedVectorNumber + kFixedVectorCount; ++v) {
        if (const auto label = vectorHandlerLabel(v)) k.labels[*label] = vectorHandler(v) - kCodeBase;
    }
    for (std::uint32_t id = 1; id <= l.tasks; ++id) k.labels["task_" + std::to_string(id)] = taskEntry(id) - kCodeBase;
    // Comes last, since `omit` can only remove what has already been put into the image.
    for (const std::string& name : options.omitted) k.omit(name);
    return k;
}

// With the default layout vector 12 is at 0x4230; fixed vector 108 is at 0xFFFFDC + 32 = 0xFFFFFC.
std::uint32_t KernelCycles::slot(std::uint32_t vector) const {
    checkVector(vector);
    if (fixedVector(vector)) return kFixedVectorSlots + 4 * (vector - kFirstFixedVectorNumber);
    return layout_.intVector + 4 * vector;
}

KernelCycles& KernelCycles::lowerHalf(std::uint32_t vector) {
    const std::uint32_t handler = vectorHandler(vector);
    return cycle(slot(vector), handler & 0xFFFF, bit::kBusKind);
}

// For vector 12, with its handler at 0x101C0, the lower read carries 0x01C0 and this one 0x0001.
KernelCycles& KernelCycles::upperHalf(std::uint32_t vector) {
    const std::uint32_t handler = vectorHandler(vector);
    return cycle(slot(vector) + 2, handler >> 16, bit::kBusKind);
}

// On its lane, task 2 written to 0x4101 gives the data 0x02A5, and status 18 written to 0x4120
// gives 0xA512. An even address also gets `kByteLane`, because `kWrite` alone is what `wordWrite`
// records there.
KernelCycles& KernelCycles::byteWrite(std::uint32_t address, std::uint8_t value, ByteLane lane) {
    if (lane == ByteLane::Bus) return cycle(address, std::uint32_t(kJunk) << 8 | value, bit::kWrite | bit::kByteBus);
    if (address & 1) return cycle(address, std::uint32_t(value) << 8 | kJunk, bit::kWrite);
    return cycle(address, std::uint32_t(kJunk) << 8 | value, bit::kWrite | bit::kByteLane);
}

KernelCycles& KernelCycles::wordWrite(std::uint32_t address, std::uint16_t value) {
    return cycle(address, value, bit::kWrite);
}

KernelCycles& KernelCycles::runTask(std::uint8_t id, ByteLane lane) { return byteWrite(layout_.runTsk, id, lane); }

// Task 1 owns the first byte of the table; without the check, identifier 0 would write the byte
// before it.
KernelCycles& KernelCycles::taskStatus(std::uint32_t id, std::uint8_t status, ByteLane lane) {
    if (id < 1 || id > layout_.tasks) throw std::invalid_argument("no task " + std::to_string(id));
    return byteWrite(layout_.tcbStat + id - 1, status, lane);
}

KernelCycles& KernelCycles::sysTrcWord(std::uint16_t value) { return wordWrite(layout_.sysTrc, value); }

// Goes to the same address as the service call words, so what marks it is that it is a byte write.
KernelCycles& KernelCycles::endOfCall(ByteLane lane) { return byteWrite(layout_.sysTrc, 0, lane); }

KernelCycles& KernelCycles::ignored() { return cycle(0, 0, bit::kIgnore); }

// The record takes the time before the step is added, so `time()` afterwards is the time of the
// next record. Fields not set here are zero.
KernelCycles& KernelCycles::cycle(std::uint32_t address, std::uint32_t data, std::uint16_t status) {
    QelTraceRecord r{};
    r.address = address;
    r.data = data;
    r.status = status;
    r.time = time_;
    time_ += step_;
    records_.push_back(r);
    return *this;
}

// All checks come before the first cycle, so a refused call leaves the script unchanged.
KernelScript& KernelScript::call(const ServiceCall& c) {
    if (c.vector < 55 || c.vector > 63) throw std::invalid_argument("no service call vector");
    if (c.inputs.size() > 4 || c.outputs.size() > 3) throw std::invalid_argument("too many slots");
    const bool noCode = c.vector >= 58 && c.vector <= 61;
    if (noCode && !c.inputs.empty()) throw std::invalid_argument("calls through 58-61 write no inputs");
    const bool idle = c.dispatch && *c.dispatch == 0;

    cycles_.lowerHalf(c.vector);
    // Taken between the two half reads, so the time kept is that of the upper half: from time 0
    // with a step of 10, the lower read is at 0 and `entered` is 10.
    calls_.push_back({c.vector, noCode ? std::uint16_t(0x101) : c.code, cycles_.time()});
    cycles_.upperHalf(c.vector);
    if (!noCode) {
        // The fifth word arms the end-of-call count.
        cycles_.sysTrcWord(c.code);
        // Missing inputs are written as zeros, as the analysis counts words: the code and four
        // inputs make the five.
        for (std::size_t i = 0; i < 4; ++i) cycles_.sysTrcWord(i < c.inputs.size() ? c.inputs[i] : 0);
    }
    for (const auto& [task, status] : c.states) cycles_.taskStatus(task, status);
    if (c.dispatch) cycles_.runTask(*c.dispatch);
    // No end-of-call byte is written here, so the call stays open until `wake` closes it.
    if (idle) return *this;
    if (!c.returns) {
        cycles_.endOfCall();
        return *this;
    }
    // The fourth word after arming ends the call.
    cycles_.sysTrcWord(c.error);
    // Padded for the same reason: the error code and three outputs make four words even when the
    // call gives no outputs.
    for (std::size_t i = 0; i < 3; ++i) cycles_.sysTrcWord(i < c.outputs.size() ? c.outputs[i] : 0);
    return *this;
}

KernelScript& KernelScript::interrupt(std::uint32_t vector) {
    cycles_.enter(vector);
    return *this;
}

KernelScript& KernelScript::wake(std::uint8_t task) {
    cycles_.runTask(task).endOfCall();
    return *this;
}

KernelScript& KernelScript::tailOfCall(const std::vector<std::uint16_t>& words) {
    for (const std::uint16_t w : words) cycles_.sysTrcWord(w);
    cycles_.endOfCall();
    return *this;
}

// Adds to the time of the next cycle, which already includes a step: after a record at 100 with a
// step of 10, a pause of 100 puts the next one at 210.
KernelScript& KernelScript::pause(double time) {
    cycles_.at(cycles_.time() + time);
    return *this;
}

// A round is 66 cycles, and the first has 11 more for its extra call. Tests that rely on positions
// in the records must follow changes here.
KernelScript kernelScriptRounds(int rounds, KernelTraceLayout layout) {
    KernelScript s(layout);
    // The kernel's task states: ready, dormant, waiting for a semaphore, delayed.
    constexpr std::uint8_t kReady = 0, kDormant = 1, kWaitSemaphore = 18, kDelayed = 6;
    for (int round = 0; round < rounds; ++round) {
        s.call({.vector = 63, .code = 0x1A, .inputs = {0, 0, 0, 1}, .states = {{1, kWaitSemaphore}}, .dispatch = 2,
                .returns = false});
        s.pause(100);
        s.interrupt(10).interrupt(11);
        s.interrupt(20);
        if (round == 0) s.call({.vector = 63, .code = 0x12, .inputs = {0, 0, 0, 3}});
        s.call({.vector = 62, .code = 0x3C, .inputs = {0, 0, 0, 1}, .states = {{1, kReady}}});
        s.call({.vector = 61, .dispatch = 1, .returns = false});
        s.pause(50);
        // Dispatching task 0 leaves this call unfinished, so the `wake` below must come before any
        // other call.
        s.call({.vector = 63, .code = 0x22, .inputs = {0, 0x20}, .states = {{1, kDelayed}}, .dispatch = 0});
        s.pause(200);
        s.wake(3);
        s.call({.vector = 63, .code = 0x18, .inputs = {0, 0, 0, 1}});
        s.call({.vector = 60});
        // Task 1 is made ready and dispatched again because the next round opens with a call that
        // task 1 makes.
        s.call({.vector = 58, .states = {{3, kDormant}, {1, kReady}}, .dispatch = 1, .returns = false});
        s.pause(80);
    }
    return s;
}

}  // namespace qel::test
