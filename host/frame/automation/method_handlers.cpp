/*
 * Finds the function behind a slot, and what it needs bound, by indexing a constant table.
 * Position is the sole link between the two, so a row put in or taken out shifts the slots of all
 * rows after it.
 */
#include "host/frame/automation/method_handlers.h"

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/automation_modules.h"

#include <array>

namespace qel::host::automation {
namespace {

using namespace methods;
constexpr Needs C = Needs::Core;
constexpr Needs N = Needs::Nothing;

// Row i serves slot 7 + i; the order follows the method table.
constexpr std::array<HandlerRow, 85> kHandlers{{
    {goExe, C}, {gbExe, C}, {stopExe, C}, {reset, C}, {stepExe, C}, {overExe, C}, {srcStepExe, C},
    {srcOverExe, C}, {returnExe, C}, {checkRun, C}, {waitRun, C},
    {getReg, C}, {putReg, C}, {getPc, C}, {putPc, C},
    {getMem, C}, {getMemArray, C}, {putMem, C}, {putMemArray, C}, {fill, C}, {move, C}, {getBit, C},
    {setBit, C}, {clearBit, C},
    {getRramArea, C}, {setRramArea, C}, {getRram, C}, {clearRram, C},
    {setBp, C}, {getBp, C}, {resetBp, C}, {allResetBp, C}, {disableBp, C}, {allDisableBp, C},
    {allEnableBp, C}, {searchBp, C},
    {getRttArea, C}, {getRttDasm, C}, {getRttBus, C}, {nothing, N}, {checkRttIsFetch, C}, {rttClear, C},
    {getCvData, C}, {getCvBase, C}, {setCvBase, C}, {clearCvData, C},
    {storSym, C}, {storLabel, C}, {storBit, C}, {valToSym, C}, {symToVal, C}, {valToBit, C}, {bitToVal, C},
    {addrToLine, C}, {lineToAddr, C}, {showFile, C}, {getNowSrc, C}, {setObjScope, C}, {setAddrScope, C},
    {addrToObj, C},
    {sendBlock, Needs::CoreAndTransport}, {receiveBlock, Needs::CoreAndTransport},
    {getMcuInfo, C}, {getServiceInfo, C}, {eval, C}, {loadFile, C}, {fireEvent, N}, {happen, C},
    {dispErrMsg, C}, {lock, N}, {unlock, N}, {requestMode, C}, {puts, N}, {cmdParse, Needs::CoreAndTargetGui},
    {getMcuInfo2, C}, {getServiceInfo2, C}, {happen2, C}, {getRttDataSeparate, C},
    {nothing, N}, {nothing, N}, {nothing, N}, {nothing, N}, {nothing, N}, {nothing, N}, {nothing, N},
}};
// Compares lengths alone: two swapped rows still compile and would serve each other's slots.
static_assert(kHandlers.size() == kMethodTable.size());

}  // namespace

// The range check must come before the subtraction, since a slot below the first would turn into a
// huge index. Slot 22 gives index 15, which is getMem.
const HandlerRow* handlerFor(std::int32_t slot) {
    if (slot < kFirstSlot || slot > kLastSlot) return nullptr;
    return &kHandlers[std::size_t(slot - kFirstSlot)];
}

// Asks automationModules() on each call and keeps no copy here, so a handler gets the handle that
// is current when it runs.
ModuleHandle methods::core() { return automationModules().core; }

}  // namespace qel::host::automation
