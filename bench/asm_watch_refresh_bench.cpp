// The ASM watch window's refresh at a stop and the call stack window's
// refill, over qelvarsim's shared-memory link: target round trips and
// milliseconds per event. The watch window holds 200 entries of mixed
// widths with 40 rows visible; a stop must read each visible entry once
// and no hidden one. The call stack is 20 frames deep, as far as the core
// walks, read afresh as after a stop. Run by hand: asm_watch_refresh_bench.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "host/datawin/asmwatch/asm_watch_model.h"
#include "host/datawin/callstack/call_stack_model.h"
#include "tests/host/datawin/fake_watch_core.h"
#include "bench/shared_memory_sim.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;


using qel::bench::connectSimulator;
using qel::bench::sentBlocks;

qel::host::CoreFunctions linkedCore() {
    qel::host::CoreFunctions core;
    core.IN1_Get_mcu_info = IN1_Get_mcu_info;
    core.IN1_Get_service_info = IN1_Get_service_info;
    core.EXP_ASM_Eval = EXP_ASM_Eval;
    core.EXP_Eval = EXP_Eval;
    core.LOAD_BitToVal = LOAD_BitToVal;
    core.IN1_Get_Mem_EndianNC = IN1_Get_Mem_EndianNC;
    core.IN1_Get_Mem_Endian2NC = IN1_Get_Mem_Endian2NC;
    core.IN1_Put_Mem_Endian = IN1_Put_Mem_Endian;
    core.IN1_Put_Mem_Endian2 = IN1_Put_Mem_Endian2;
    core.IN1_Get_rram_size = IN1_Get_rram_size;
    core.IN1_Get_rram_area = IN1_Get_rram_area;
    core.IN1_Get_rram = IN1_Get_rram;
    core.IN1_WhereAddr = IN1_WhereAddr;
    core.LOAD_NearAddrToLine = LOAD_NearAddrToLine;
    core.LOAD_AddrToLine = LOAD_AddrToLine;
    core.LOAD_LineToAddr = LOAD_LineToAddr;
    core.GetCppDB = GetCppDB;
    return core;
}

// One function over 0x1000-0x1FFF whose frame base is the frame-base
// register and whose caller's frame base is saved 6 bytes below it; the
// frames chained in memory, each returning into the same function.
void layOutFrames(int depth) {
    namespace LD = LoadDebugInfo;
    LD::Clear();
    LD::Init();
    LD::SetFormatType(3);
    LD::SetCrossType(15);
    LD::AddFileScope("deep.c", 0x1000, 0x1FFF, 1);
    auto* function = new CVFunctionImpl;
    function->SetLowAddr(0x1000);
    function->SetHighAddr(0x1FFF);
    function->SetExternal(1);
    LD::AddFunction("deep", function, 200, kScopeGlobal);
    CVLocalScope* scope = LD::AddLocalScope("deep", 0x1000, 0x1FFF);
    auto* step = new CVLocationImpl;
    step->SetOp(0x70 + 6);  // the frame-base register
    step->SetOperand1(0);
    scope->GetFrameBase()->push_back(step);
    scope->SetOffsetFromPrevFBpos(-6);
    LD::EndScope(0x1FFF);
    LD::EndScope();
    LD::EndAllScopes();
    for (int k = 0; k < depth; ++k) {
        const std::uint32_t base = 0x3000 + 0x100 * std::uint32_t(k);
        const std::uint32_t caller = base + 0x100;
        const std::uint8_t record[8] = {std::uint8_t(caller), std::uint8_t(caller >> 8), std::uint8_t(caller >> 16), 0,
                                        0x40, 0x12, 0x00, 0x00};
        IN1_Put_Mem(base - 6, 8, record);
    }
    IN1_Put_reg(6, 0x3000);
    IN1_Put_PC(0x1010);
}

}  // namespace

int main() {
    std::optional<qel::test::SimProcess> sim;
    if (!connectSimulator(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
    EXP_Init();
    const qel::host::CoreFunctions core = linkedCore();
    qel::host::test::DeclinedPrompts prompts;
    std::uint32_t now = 0;
    qel::host::AsmWatchModel model(core, prompts, {}, [&now] { return now; });
    model.setVisibleRows(40);
    constexpr qel::host::WatchSizeCode kSizes[] = {qel::host::WatchSizeCode::Byte, qel::host::WatchSizeCode::Word,
                                                   qel::host::WatchSizeCode::Lword};
    for (int i = 0; i < 200; ++i) {
        char address[16];
        std::snprintf(address, sizeof address, "%X", 0x8000 + 8 * i);
        model.InsertMemWatch(address, kSizes[i % 3], qel::host::WatchRadix::Hex);
        model.key(qel::host::AsmWatchModel::Key::Down);
    }
    model.scrollVertical(qel::host::AsmWatchModel::Scroll::Top);

    constexpr int kStops = 200;
    std::uint64_t before = sentBlocks();
    auto start = Clock::now();
    for (int i = 0; i < kStops; ++i) model.OnUpdate(1002);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("watch refresh at a stop: 200 entries, 40 visible: %.2f round trips, %.3f ms per event 1002\n",
                double(sentBlocks() - before) / kStops, ms / kStops);

    constexpr int kDepth = 20;
    layOutFrames(kDepth + 1);
    qel::host::CallStackModel stack(core, {}, {});
    constexpr int kRefills = 50;
    before = sentBlocks();
    start = Clock::now();
    for (int i = 0; i < kRefills; ++i) {
        // As after a stop: nothing of the last walk is cached.
        IN1_Clear_Mem_Cache();
        stack.FillCallStack(false);
    }
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("call stack refill: %zu frames: %.2f round trips, %.3f ms per refill\n", stack.lines().size(),
                double(sentBlocks() - before) / kRefills, ms / kRefills);
    IN1_Dis_Connect();
    return 0;
}
