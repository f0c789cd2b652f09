/*
 * Builds a snapshot of the loaded kernel through the core's function table: symbol values first,
 * then the words of both vector tables and of the task entry table. The getters answer from that
 * snapshot without touching target memory again, and leave their outputs unchanged when they
 * return 0.
 */
#include "addins/rtos/kntrace/kernel_symbols.h"

#include <algorithm>

namespace qel::rtos {

bool symbolValue(const RtosCoreFunctions& core, const char* name, std::uint32_t& value) {
    return core.LOAD_SymToVal && core.LOAD_SymToVal(1, name, &value) != 0;
}

namespace {

bool readWord(const RtosCoreFunctions& core, std::uint32_t address, std::uint32_t& value) {
    return core.IN1_Get_Mem_Endian && core.IN1_Get_Mem_Endian(address, 1, 4, &value) != 0;
}

}  // namespace

int KernelSymbols::GetVectorEntry(std::uint32_t n, std::uint32_t& slot, std::uint32_t& handler) const {
    if (n >= kTableVectorCount) return 0;
    slot = intVector + 4 * n;
    handler = handlers[n];
    return 1;
}

int KernelSymbols::GetFixedVectorEntry(std::uint32_t k, std::uint32_t& slot, std::uint32_t& handler) const {
    if (k >= kFixedVectorCount) return 0;
    // The slots are four bytes apart: k = 8 gives 0xFFFFDC + 32 = 0xFFFFFC, the last word before
    // kFixedVectorEnd.
    slot = kFixedVectorBase + 4 * k;
    handler = fixedHandlers[k];
    return 1;
}

int KernelSymbols::GetKernelTaskEntry(std::uint32_t id, std::uint32_t& entry) const {
    // Ids start at 1, so id 0 must be refused before id - 1 wraps.
    if (id == 0 || id > taskEntries.size()) return 0;
    entry = taskEntries[id - 1];
    return 1;
}

std::uint32_t kernelTaskCount(std::uint32_t numTsk) { return std::min(numTsk, kMaxTaskIds); }

int ReadKernelSymbols(const RtosCoreFunctions& core, KernelSymbols& s) {
    // Starting afresh keeps read false on each early return, even if s held a complete snapshot
    // before.
    s = KernelSymbols{};
    std::uint32_t numTsk = 0;
    if (!symbolValue(core, "__RUNtsk", s.runTsk) || !symbolValue(core, "__SYS_TRC", s.sysTrc) ||
        !symbolValue(core, "__TCB_stat", s.tcbStat) || !symbolValue(core, "__NUM_TSK", numTsk) ||
        !symbolValue(core, "__INT_VECTOR", s.intVector) || !symbolValue(core, "__D_TCB_ENT", s.dTcbEnt))
        return 0;
    // The capped count bounds both the vector and the reads below; 300 tasks become 255.
    s.numTsk = kernelTaskCount(numTsk);
    if (!symbolValue(core, "FAR_MSG_MODEL", s.farMsgModel)) s.farMsgModel = 0;
    for (std::uint32_t n = 0; n < kTableVectorCount; ++n)
        if (!readWord(core, s.intVector + 4 * n, s.handlers[n])) return 0;
    for (std::uint32_t k = 0; k < kFixedVectorCount; ++k)
        if (!readWord(core, kFixedVectorBase + 4 * k, s.fixedHandlers[k])) return 0;
    s.taskEntries.assign(s.numTsk, 0);
    for (std::uint32_t id = 1; id <= s.numTsk; ++id)
        if (!readWord(core, s.dTcbEnt + 4 * (id - 1), s.taskEntries[id - 1])) return 0;
    s.read = true;
    return 1;
}

}  // namespace qel::rtos
