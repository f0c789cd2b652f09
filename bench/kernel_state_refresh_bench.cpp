// The kernel-state window's refresh at a stop: the snapshot of a kernel
// with 255 objects of every kind and the rows of all nine modes built from
// it, on a program with 20,000 labels, against qelvarsim over TCP and over
// the shared-memory link. Prints milliseconds and link round trips per
// stop and the target reads the model made. The goal: one read per table
// plus the mailbox and heap walks, under 50 ms over TCP.
// Run by hand: kernel_state_refresh_bench.
#include "addins/rtos/kernel/kernel_view_model.h"
#include "addins/rtos/library/rtos_library.h"
#include "core/api/env.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/kernel_image/kernel_image.h"
#include "tests/support/sim_process.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace qel::rtos {
// The model's own label look-up is replaced below; nothing is bound here.
RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    return library;
}
}  // namespace qel::rtos

namespace {

using Clock = std::chrono::steady_clock;
using namespace qel::rtos;

// The core linked into this program, with the labels read once per load
// into a map, as the library's look-up keeps them.
class LinkedTarget final : public KernelTarget {
public:
    // A failed look-up becomes an empty optional, which keeps 0 usable as a real symbol value.
    std::optional<std::uint32_t> symbol(const char* name) override {
        std::uint32_t v = 0;
        if (!LOAD_SymToVal(1, name, &v)) return std::nullopt;
        return v;
    }
    std::optional<std::string> currentObject() override {
        const char* name = LOAD_GetNowObj();
        return name ? std::optional<std::string>(name) : std::nullopt;
    }
    bool setObjectScope(const char* name) override { return LOAD_SetObjScope(name) != 0; }
    std::optional<std::uint32_t> programCounter() override {
        std::uint32_t pc = 0;
        if (!IN1_Get_PC(&pc)) return std::nullopt;
        return pc;
    }
    // The counter goes up before the call, so failed reads count as well. It counts what the model
    // asks for, not traffic on the link, which main takes from sentBlocks.
    bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) override {
        ++reads;
        return IN1_Get_Mem(address, count, buffer) != 0;
    }
    bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) override {
        ++reads;
        return IN1_Get_Mem_Endian(address, 1, size, &value) != 0;
    }
    bool writeValue(std::uint32_t address, std::uint32_t size, std::uint32_t value) override {
        return IN1_Put_Mem_Endian(address, 1, size, &value) != 0;
    }
    bool bigEndian() override { return IN1_Get_mcu_info(265) == 273; }
    std::uint32_t topAddress() override { return static_cast<std::uint32_t>(IN1_Get_mcu_info(263)); }
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        std::uint32_t v = 0;
        if (!EXP_Eval(text.c_str(), radix, 1, &v)) return std::nullopt;
        return v;
    }
    // The first call walks all global symbols into the map and later calls only search it. The map
    // is not refreshed after that, so a target object must not outlive the load it was made for;
    // main creates a new one after each LOAD_File.
    std::optional<std::string> labelAt(std::uint32_t value) override {
        if (!labelsRead) {
            // Set before the walk, so that a program without labels is not walked again at every
            // call.
            labelsRead = true;
            const char* name = nullptr;
            std::uint32_t v = 0;
            // Mode 2 is passed in the first call only and 3 in all later ones; the walk ends at
            // the first call that returns 0.
            for (std::int32_t mode = 2; LOAD_GlobalSymToVal(0, &name, &v, mode); mode = 3) {
                // try_emplace keeps the first name found for a value, so further labels at the
                // same address are dropped. The name is copied into the map's string.
                if (name) labels.try_emplace(v, name);
            }
        }
        const auto found = labels.find(value);
        if (found == labels.end()) return std::nullopt;
        return found->second;
    }
    void showError(int number) override { std::fprintf(stderr, "error %d\n", number); }
    void showCurrentError() override { std::fprintf(stderr, "current error\n"); }

    // Calls of read and readValue since construction; writes are left out. main prints the
    // difference across the timed stops.
    long reads = 0;
    bool labelsRead = false;
    std::unordered_map<std::uint32_t, std::string> labels;
};

// Starts from the sample kernel and overwrites its counts and tables. Several tables are assigned
// twice: __SCB_semQ is first filled with 0 and later with 1, and __MCB_cnt goes from 0 to 64. The
// last assignment wins, so the general fills have to stay ahead of the specific ones.
qel::test::KernelImage bigKernel() {
    using qel::test::KernelImage;
    KernelImage k = qel::test::sampleKernel();
    // The values are the even numbers from 0 to 39998 (label_7 is 14), so no two of these labels
    // share an address and none of them collapses into another in labelAt's map.
    for (int i = 0; i < 20000; ++i) k.labels["label_" + std::to_string(i)] = static_cast<std::uint32_t>(2 * i);
    const std::uint32_t n = 255;
    for (const char* count : {"__NUM_TSK", "__NUM_PRI", "__NUM_FLG", "__NUM_SEM", "__NUM_MBX", "__NUM_CYH",
                              "__NUM_ALH", "__NUM_MPL"}) {
        k.values[count] = n;
    }
    k.values["__KN_HEAPSIZE"] = 0x1000;
    const auto filled = [n](int unit, std::uint32_t value) { return KernelImage::Table(unit, std::vector<std::uint32_t>(n, value)); };
    for (const char* t : {"__TCB_pri", "__TCB_opt", "__CHCB_stat", "__D_AHCB_ID_TABLE", "__FCB_flgQ", "__SCB_semQ",
                          "__MCB_mbxQ"}) {
        k.tables[t] = filled(1, 0);
    }
    for (const char* t : {"__TCB_wup", "__TCB_tmr_flg", "__FCB_flg", "__SCB_cnt", "__D_SCB_CNT", "__MCB_cnt",
                          "__MCB_read", "__MCB_write", "__D_MCB_SIZ", "__D_CHCB_CNT", "__CHCB_cnt", "__D_AHCB_TIM_U",
                          "__D_AHCB_TIM_M", "__D_AHCB_TIM_L", "__D_PCB_SIZE", "__D_PCB_MAP", "__PCB_map",
                          "__D_TCB_CTX"}) {
        k.tables[t] = filled(2, 0);
    }
    for (const char* t : {"__D_CHCB_ENT", "__D_AHCB_ENT", "__D_PCB_ADR", "__TCB_sp", "__D_MCB_BASE"}) {
        k.tables[t] = filled(4, qel::test::kCodeBase);
    }
    // Every task ready at one priority, every flag, semaphore and mailbox
    // with the whole task list waiting, every mailbox ring full.
    std::vector<std::uint32_t> entries;
    std::vector<std::uint32_t> links;
    // Task numbers run from 1 to 255 and the links close them into a ring: task 1 links to 2, 254
    // to 255, and 255 % 255 + 1 leads back to 1. A walk from any task therefore meets all 255. The
    // entries differ too, from kCodeBase + 2 for task 1 to kCodeBase + 510 for task 255.
    for (std::uint32_t t = 1; t <= n; ++t) {
        entries.push_back(qel::test::kCodeBase + 2 * t);
        links.push_back(t % n + 1);
    }
    k.tables["__D_TCB_ENT"] = {4, entries};
    k.tables["__TCB_for"] = {1, links};
    k.tables["__TCB_stat"] = filled(1, 0);
    k.tables["__RdyQ"] = filled(1, 1);
    k.tables["__FCB_flgQ"] = filled(1, 1);
    k.tables["__SCB_semQ"] = filled(1, 1);
    k.tables["__MCB_mbxQ"] = KernelImage::Table(1, std::vector<std::uint32_t>(n, 0));
    k.tables["__D_MCB_SIZ"] = filled(2, 64);
    k.tables["__MCB_cnt"] = filled(2, 64);
    k.tables["__AHCB_stat"] = {1, {n}};
    k.tables["_memunits"] = {2, {3, 3, 3, 3}};
    k.tables["__memt"] = {4, {0, 0, 0, 0, 0, 0, 0, 0}};
    return k;
}

// Starts the simulator and opens the link to it, over shared memory or TCP. The process is stored
// in the caller's optional, so it lives on after this function returns, and also when a later step
// here fails.
bool connect(std::optional<qel::test::SimProcess>& sim, bool shared) {
    // Static, so the transport library is opened in the first call only and both passes of main
    // use the same handle.
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    if (!transport || ENV_SetParlexInstance(transport) != 1) return false;
    std::string why;
    sim = shared ? qel::test::SimProcess::start("SIMD", {}, why)
                 : qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!sim) return false;
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    // Mutable strings, because IN1_Init is given their data() as writable buffers.
    std::string host = shared ? "SIMD" : "127.0.0.1";
    std::string port = "0";
    if (!shared) {
        // The simulator was started with port 0 and so picks a free port itself; the number has to
        // be asked for before connecting.
        const auto tcp = sim->tcpPort();
        if (!tcp) return false;
        port = std::to_string(*tcp);
    }
    IN1_SetEnv("MONTIVO", shared ? 10 : 5, 0);
    // The && keeps IN1_init_inter from running unless IN1_Init returned 1.
    return IN1_Init(282, host.data(), port.data()) == 1 && IN1_init_inter() == 1;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qelvar-kn-bench";
    // Built once, ahead of the loop, so that both links are measured on the same image.
    const auto elf = qel::test::buildKernelImage(bigKernel(), folder, "kernel");
    if (!elf) {
        std::fprintf(stderr, "gcc -m32 is not usable\n");
        return 1;
    }
    for (const bool shared : {false, true}) {
        // Declared first in the pass and therefore destroyed last, after the model and the target
        // that use the link.
        std::optional<qel::test::SimProcess> sim;
        if (!connect(sim, shared)) {
            std::fprintf(stderr, "qelvarsim did not start\n");
            return 1;
        }
        EXP_Init();
        LOAD_Init();
        // As in the load benchmark, 3 is the ELF/DWARF 2 file type, 10 the tool chain taken
        // section by section, and the 0 after nullptr selects the in-memory database, which needs
        // no folder for unit files.
        if (LOAD_File(elf->c_str(), "", 4, 3, 10, nullptr, 0, "", "Qelvar") != 1) {
            std::fprintf(stderr, "the kernel image did not load\n");
            return 1;
        }
        IN1_Put_PC(qel::test::kCodeBase);
        LinkedTarget target;
        static char document = 0;
        KernelViewModel model(target);
        model.Initialize(reinterpret_cast<CVqbDoc*>(&document), false);
        model.OnUpdate(1002);  // the labels are read once per load
        constexpr int kStops = 20;
        // Both starting counts are taken after the first update, which keeps the load and the
        // one-time label walk out of the averages.
        const long readsBefore = target.reads;
        const std::uint64_t framesBefore = qel::core::control::targetControl().link().sentBlocks();
        const auto start = Clock::now();
        int rows = 0;
        for (int i = 0; i < kStops; ++i) {
            // Without this, later stops could be served from memory cached by earlier ones, and
            // the round trips would come out too low.
            IN1_Clear_Mem_Cache();  // as the core does when the target starts
            model.OnUpdate(1002);
            // One update serves all the modes, so the reads per stop cover a single snapshot plus
            // whatever switching modes asks for.
            for (int m = 0; m < kViewModes; ++m) {
                model.SetMode(m);
                rows += model.RowCount();
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kStops;
        // The counts are subtracted as integers and only then divided: 400 more blocks over the 20
        // stops print as 20.0.
        const double frames =
            double(qel::core::control::targetControl().link().sentBlocks() - framesBefore) / kStops;
        std::printf("%-13s %7.2f ms per stop, %6.1f link round trips, %5.1f model reads, %d rows\n",
                    shared ? "shared memory" : "TCP", ms, frames, double(target.reads - readsBefore) / kStops,
                    rows / kStops);
        // The link is closed while the simulator still runs; sim ends it only when the pass goes
        // out of scope.
        IN1_Dis_Connect();
        IN1_COM_Close();
    }
    return 0;
}
