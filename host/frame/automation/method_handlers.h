// What runs behind each slot of the method table, and which library it needs
// bound before it can run.
#pragma once

#include "host/frame/automation/method_call.h"
#include "platform/portable_types.h"

#include <cstdint>

namespace qel::host::automation {

using Handler = std::int32_t (*)(MethodCall&);

// The last two ask for the core library and one thing more, so a row needs a single value rather
// than a set of flags.
enum class Needs : std::uint8_t { Nothing, Core, CoreAndTransport, CoreAndTargetGui };

struct HandlerRow {
    Handler handler;
    // To be met before `handler` is called: the memory methods, for one, look up their entry
    // points in core() without testing it first.
    Needs needs;
};

// Null for a slot outside 7-91.
const HandlerRow* handlerFor(std::int32_t slot);

// The groups of methods, each in a file of its own.
namespace methods {
// The core library the methods call into.
ModuleHandle core();

std::int32_t goExe(MethodCall&);
std::int32_t gbExe(MethodCall&);
std::int32_t stopExe(MethodCall&);
std::int32_t reset(MethodCall&);
std::int32_t stepExe(MethodCall&);
std::int32_t overExe(MethodCall&);
std::int32_t srcStepExe(MethodCall&);
std::int32_t srcOverExe(MethodCall&);
std::int32_t returnExe(MethodCall&);
std::int32_t checkRun(MethodCall&);
std::int32_t waitRun(MethodCall&);
std::int32_t getReg(MethodCall&);
std::int32_t putReg(MethodCall&);
std::int32_t getPc(MethodCall&);
std::int32_t putPc(MethodCall&);

// Units 2 and 4 pick their own core functions, any other unit the plain one. The value is handed
// back even when the read fails, and is 0 if the core wrote nothing.
std::int32_t getMem(MethodCall&);
std::int32_t getMemArray(MethodCall&);
std::int32_t putMem(MethodCall&);
// Writes the first `count` values and ignores the rest: a count of 2 with three values writes two,
// while a count of 4 is refused.
std::int32_t putMemArray(MethodCall&);
std::int32_t fill(MethodCall&);
// Unlike fill, a range that does not fit is refused without setting ret.
std::int32_t move(MethodCall&);
std::int32_t getBit(MethodCall&);
// Setting bit 3 of 0x10 writes 0x18. If the byte is 0x18 already, nothing is written and ret keeps
// the result of the read.
std::int32_t setBit(MethodCall&);
std::int32_t clearBit(MethodCall&);

std::int32_t getRramArea(MethodCall&);
std::int32_t setRramArea(MethodCall&);
std::int32_t getRram(MethodCall&);
std::int32_t clearRram(MethodCall&);
std::int32_t setBp(MethodCall&);
std::int32_t getBp(MethodCall&);
std::int32_t resetBp(MethodCall&);
std::int32_t allResetBp(MethodCall&);
std::int32_t disableBp(MethodCall&);
std::int32_t allDisableBp(MethodCall&);
std::int32_t allEnableBp(MethodCall&);
std::int32_t searchBp(MethodCall&);
std::int32_t getRttArea(MethodCall&);
std::int32_t getRttDasm(MethodCall&);
std::int32_t getRttBus(MethodCall&);
std::int32_t checkRttIsFetch(MethodCall&);
std::int32_t rttClear(MethodCall&);
// Serves slot 84, away from its neighbours here at 43 to 48: the order of these declarations is
// not the slot order.
std::int32_t getRttDataSeparate(MethodCall&);
std::int32_t getCvData(MethodCall&);
std::int32_t getCvBase(MethodCall&);
std::int32_t setCvBase(MethodCall&);
std::int32_t clearCvData(MethodCall&);

std::int32_t storSym(MethodCall&);
std::int32_t storLabel(MethodCall&);
std::int32_t storBit(MethodCall&);
std::int32_t valToSym(MethodCall&);
std::int32_t symToVal(MethodCall&);
std::int32_t valToBit(MethodCall&);
std::int32_t bitToVal(MethodCall&);
std::int32_t addrToLine(MethodCall&);
std::int32_t lineToAddr(MethodCall&);
std::int32_t showFile(MethodCall&);
std::int32_t getNowSrc(MethodCall&);
std::int32_t setObjScope(MethodCall&);
std::int32_t setAddrScope(MethodCall&);
std::int32_t addrToObj(MethodCall&);

// This and receiveBlock are the two handlers whose rows ask for the transport besides the core.
std::int32_t sendBlock(MethodCall&);
std::int32_t receiveBlock(MethodCall&);
std::int32_t getMcuInfo(MethodCall&);
std::int32_t getServiceInfo(MethodCall&);
std::int32_t eval(MethodCall&);
std::int32_t loadFile(MethodCall&);
// Its row needs nothing bound, as do those of lock, unlock and puts, so these must not count on
// the core library being there.
std::int32_t fireEvent(MethodCall&);
std::int32_t happen(MethodCall&);
std::int32_t dispErrMsg(MethodCall&);
std::int32_t lock(MethodCall&);
std::int32_t unlock(MethodCall&);
std::int32_t requestMode(MethodCall&);
std::int32_t puts(MethodCall&);
std::int32_t cmdParse(MethodCall&);
std::int32_t getMcuInfo2(MethodCall&);
std::int32_t getServiceInfo2(MethodCall&);
std::int32_t happen2(MethodCall&);
// Methods kept for their slot that do nothing and write nothing.
std::int32_t nothing(MethodCall&);
}  // namespace methods

}  // namespace qel::host::automation
