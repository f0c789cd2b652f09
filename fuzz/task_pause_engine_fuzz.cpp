// A memory-backed core for the task-pause engine: 64 KB of target memory
// (addresses wrap) filled from the input, the kernel's symbols at addresses
// from the input, a run state and RAM-monitor area from the input, and a
// kernel that answers, changes pause bits or stays silent as the input
// says at each wait. Every operation must end after a bounded number of
// waits: ten for a request, and a Come when the stop dialog says stop.
#include "task_pause_engine_fuzz.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "addins/rtos/taskpause/task_pause_kernel.h"
#include "addins/rtos/taskpause/task_pause_list.h"
#include "addins/rtos/taskpause/task_pause_state.h"
#include "host/frame/errors/err_functions.h"
#include "fuzz_input_take.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kMemory = 0x10000;
constexpr const char* kNames[] = {"__KN_TASK_PAUSE", "USE_TIMER", "__NUM_TSK", "__D_TCB_ENT", "__TCB_stat",
                                  "FAR_MSG_MODEL", "__UNIT_TIME", "__DBG_MODE", "__SYS_ISS", "__BRKtsk",
                                  "__SYS_INITIAL", "__END_INIT", "__TCB_sp", "__D_TCB_CTX", "__RUNtsk",
                                  "__susPC", "kn_version"};
constexpr std::size_t kSymbols = sizeof kNames / sizeof kNames[0];

struct Fake {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kMemory);
    std::array<std::uint32_t, kSymbols> symbols{};
    std::uint32_t missing = 0;  // bit per symbol
    bool running = true;
    std::uint32_t error = 0;
    std::uint32_t pc = 0;
    const std::uint8_t* script = nullptr;  // the kernel's behaviour, a byte a wait
    std::size_t scriptLeft = 0;
    int waits = 0;
};

Fake fake;

std::uint8_t& at(std::uint32_t address) { return fake.memory[address % kMemory]; }

std::int32_t symToVal(std::int32_t, const char* name, std::uint32_t* value) {
    for (std::size_t i = 0; i < kSymbols; ++i) {
        if (std::strcmp(name, kNames[i]) != 0) continue;
        if (fake.missing >> i & 1) return 0;
        *value = fake.symbols[i];
        return 1;
    }
    return 0;
}
const char* nowObj() { return "main.rvn"; }
std::int32_t setScope(const char*) { return 1; }
std::int32_t srcInfo() { return 1; }
int getMem(std::uint32_t address, std::uint32_t count, std::uint8_t* out) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = at(address + i);
    return 1;
}
int putMem(std::uint32_t address, std::uint32_t count, const std::uint8_t* in) {
    for (std::uint32_t i = 0; i < count; ++i) at(address + i) = in[i];
    return 1;
}
int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values) {
    if (size < 1 || size > 4) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        for (std::uint32_t b = size; b-- > 0;) v = v << 8 | at(address + i * size + b);
        values[i] = v;
    }
    return 1;
}
int putMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t size, const std::uint32_t* values) {
    if (size < 1 || size > 4) return 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t b = 0; b < size; ++b) at(address + i * size + b) = std::uint8_t(values[i] >> (8 * b));
    return 1;
}
int getRram(std::uint32_t address, std::uint32_t count, std::uint8_t* out, std::uint8_t* attributes) {
    std::memset(attributes, 0, count);
    return getMem(address, count, out);
}
int checkRunning() { return fake.running ? 0 : 1; }
std::uint32_t errorId() { return fake.running ? 16213 : fake.error; }
int getPc(std::uint32_t* pc) {
    *pc = fake.pc;
    return 1;
}
int mcuInfo(std::int32_t query) { return query == 297 ? 6 : 274; }
int globalSym(std::int32_t, const char** name, std::uint32_t* value, std::int32_t mode) {
    if (mode != 2) return 0;
    *name = "_start";
    *value = fake.symbols[3];
    return 1;
}

// One wait of the engine: the kernel does what the next script byte says.
void kernelStep(std::uint32_t milliseconds) {
    if (milliseconds < 1 || milliseconds > 1000) std::abort();
    ++fake.waits;
    if (fake.scriptLeft == 0) return;
    const std::uint8_t step = *fake.script++;
    --fake.scriptLeft;
    const std::uint32_t dbg = fake.symbols[7];
    if (step & 1) at(dbg) &= 0xFE;  // answered
    if (step & 2) at(fake.symbols[8]) = step;  // error code
    if (step & 4) at(fake.symbols[4] + (step >> 4)) ^= 0x40;  // a pause bit flips
    if (step & 8) fake.running = !fake.running;
}

qel::rtos::RtosCoreFunctions fakeCore() {
    qel::rtos::RtosCoreFunctions c;
    c.LOAD_SymToVal = symToVal;
    c.LOAD_GetNowObj = nowObj;
    c.LOAD_SetObjScope = setScope;
    c.LOAD_ChkSrcInfo = srcInfo;
    c.LOAD_GlobalSymToVal = globalSym;
    c.IN1_Get_Mem = getMem;
    c.IN1_Put_Mem = putMem;
    c.IN1_Get_MemNC = getMem;
    c.IN1_Get_Mem_Endian = getMemEndian;
    c.IN1_Get_Mem_EndianNC = getMemEndian;
    c.IN1_Put_Mem_Endian = putMemEndian;
    c.IN1_Get_rram = getRram;
    c.IN2_check_running = checkRunning;
    c.ERR_GetErrID = errorId;
    c.IN1_Get_PC = getPc;
    c.IN1_Get_mcu_info = mcuInfo;
    return c;
}

using qel::fuzz::take;

// The Come's stop dialog: says stop after a number of looks.
class StopAfter final : public qel::rtos::ComeStopCheck {
public:
    explicit StopAfter(int looks) : left_(looks) {}
    int Check_Stop() override { return left_-- <= 0 ? 1 : 0; }

private:
    int left_;
};

}  // namespace

void ERR_SetErrMsg(std::int32_t number) { fake.error = static_cast<std::uint32_t>(number); }

namespace qel::rtos {

// The library bound to the fake core, without the host.
bool RtosLibrary::attach() {
    core_ = fakeCore();
    bound_ = true;
    return true;
}
void RtosLibrary::reset() {}
RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    static const bool attached = library.attach();
    (void)attached;
    return library;
}
const RtosCoreFunctions& rtosCore() { return rtosLibrary().core(); }

}  // namespace qel::rtos

void fuzzTaskPauseEngine(const std::uint8_t* data, std::size_t size) {
    using namespace qel::rtos;
    fake = Fake{};
    for (auto& s : fake.symbols) s = take<std::uint32_t>(data, size);
    fake.missing = take<std::uint8_t>(data, size) == 0 ? take<std::uint32_t>(data, size) : 0;
    // The kernel's switches are set unless the input says otherwise.
    if (take<std::uint8_t>(data, size) != 0xFF) fake.symbols[0] = fake.symbols[1] = 1;
    fake.pc = take<std::uint32_t>(data, size);
    const std::uint32_t ramStart = take<std::uint32_t>(data, size);
    const std::uint32_t ramSize = take<std::uint16_t>(data, size);
    const std::size_t image = size < kMemory ? size / 2 : kMemory / 2;
    std::memcpy(fake.memory.data(), data, image);
    data += image;
    size -= image;
    fake.script = data;
    fake.scriptLeft = size;
    forgetLabels();

    TaskPauseKernel kernel;
    kernel.SetDocument(reinterpret_cast<CVqbDoc*>(&fake));
    kernel.setWait(kernelStep);
    kernel.SetRamMonitorArea(ramStart, ramSize);
    int looks = 0;
    TaskPauseState state;
    state.Init(nullptr, &kernel, [&looks] { return std::make_unique<StopAfter>(looks); });
    if (!kernel.CheckSupport()) return;
    kernel.ReadTaskTables();
    TaskPauseList list;
    list.Init(nullptr, &kernel, &state);
    state.Sync();
    const int tasks = static_cast<int>(kernel.GetTaskCount());
    for (int id = 0; id <= tasks + 1; ++id) {
        std::uint32_t pc = 0;
        kernel.GetPausedPC(id, pc, 1);
        kernel.GetPausedPC(id, pc, 0);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        list.IdText(row);
        list.NameText(row);
        list.PauseText(row);
    }
    // Operations on tasks the script names, each with its waits counted.
    for (int n = 0; n < 8 && fake.scriptLeft >= 3; ++n) {
        const std::uint8_t op = *fake.script++;
        const int id = *fake.script++ % (tasks + 2);
        looks = *fake.script++ % 16;
        fake.scriptLeft -= 3;
        fake.waits = 0;
        kernel.WriteBreakTask(id);
        switch (op % 4) {
            case 0:
                if (!state.Pause(id)) kernel.CancelRequest();
                if (fake.waits > 10) std::abort();
                break;
            case 1:
                if (!state.Go(id)) kernel.CancelRequest();
                if (fake.waits > 10) std::abort();
                break;
            case 2:
                if (!state.Come(id, static_cast<std::uint32_t>(op) << 8)) state.Refresh(id);
                // A Go first (ten at most), then one wait a look of the dialog.
                if (fake.waits > 10 + looks + 1) std::abort();
                break;
            default: state.Sync(); break;
        }
        list.Caption(id);
    }
}
