// Symbol tables, source lines, bit symbols and the assembler-level
// evaluator (INT 42 to 53, 102 to 104).
#include "addins/macro/services/service_families.h"

namespace qel::macro {
namespace {

// A name the core handed out, written back; a null name is a failure.
std::uint32_t putName(ServiceCall& call, std::uint32_t out, const char* name) {
    // On failure the output buffer is not written, so the program must test the result before
    // using the text.
    if (!name) return call.rec(0);
    call.putText(out, name);
    return 1;
}

}  // namespace

// The name is held in a local string so that the pointer given to the core stays valid for the
// length of the call.
std::uint32_t SvcSetObjectScope(ServiceCall& call) {
    const std::string name = call.text(0);
    return call.rec(call.core().LOAD_SetObjScope(name.c_str()));
}

std::uint32_t SvcSetAddressScope(ServiceCall& call) { return call.rec(call.core().LOAD_SetAddrScope(call.arg(0))); }

// The arguments are kind, name and value, in the order the core takes them; the kind is passed on
// as a signed number without a check.
std::uint32_t SvcStoreSymbol(ServiceCall& call) {
    const auto kind = static_cast<std::int32_t>(call.arg(0));
    const std::string name = call.text(1);
    const std::uint32_t value = call.arg(2);
    return call.rec(call.core().LOAD_StorSym(kind, name.c_str(), value));
}

// The reverse of SvcSymbolToValue: the core's name for the value is copied to the address in
// argument 2, and a value without a name gives 0 through putName.
std::uint32_t SvcValueToSymbol(ServiceCall& call) {
    const auto kind = static_cast<std::int32_t>(call.arg(0));
    const std::uint32_t value = call.arg(1), out = call.arg(2);
    return putName(call, out, call.core().LOAD_ValToSym(kind, value));
}

std::uint32_t SvcSymbolToValue(ServiceCall& call) {
    const auto kind = static_cast<std::int32_t>(call.arg(0));
    const std::string name = call.text(1);
    const std::uint32_t out = call.arg(2);
    std::uint32_t value = 0;
    // The value comes back through a local, so the program's word changes only when the symbol was
    // found.
    if (!call.core().LOAD_SymToVal(kind, name.c_str(), &value)) return call.rec(0);
    call.putWord(out, value);
    return 1;
}

std::uint32_t SvcAddressToLine(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), lineOut = call.arg(1), fileOut = call.arg(2);
    std::uint16_t line = 0;
    const char* file = nullptr;
    // The second lookup runs only if the first one fails, and the error is recorded only if both
    // do. Both fill the same two locals, so the code below need not know which one answered.
    if (!call.core().LOAD_AddrToLine(address, &line, &file) && !call.core().LOAD_AddrToLine2(address, &line, &file))
        return call.rec(0);
    call.putWord(lineOut, line);
    // A line can be found without a file name; the program then gets an empty text and still the
    // value 1.
    call.putText(fileOut, file ? file : "");
    return 1;
}

// The opposite direction of SvcAddressToLine: file text and line number go in, and the address is
// stored only on success.
std::uint32_t SvcLineToAddress(ServiceCall& call) {
    const std::string file = call.text(0);
    const std::uint32_t line = call.arg(1), out = call.arg(2);
    std::uint32_t address = 0;
    if (!call.core().LOAD_LineToAddr(file.c_str(), line, &address)) return call.rec(0);
    call.putWord(out, address);
    return 1;
}

std::uint32_t SvcGetSourceName(ServiceCall& call) {
    const std::uint32_t unitAddress = call.arg(0), out = call.arg(1);
    const auto mode = static_cast<std::int32_t>(call.arg(2));
    // A non-zero address names a unit and selects the lookup that takes its text; zero selects the
    // one that works from the mode alone. The address is tested before reading, so zero is never
    // read as a text.
    if (unitAddress) {
        const std::string unit = call.machine().readText(unitAddress, kServiceTextLimit);
        return putName(call, out, call.core().LOAD_GetSRCname2(unit.c_str(), mode));
    }
    return putName(call, out, call.core().LOAD_GetSRCname(mode));
}

// The output address comes first here and the mode second, unlike SvcGetSourceName, where a unit
// precedes them.
std::uint32_t SvcGetObjectName(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    return putName(call, out, call.core().LOAD_GetOBJname(static_cast<std::int32_t>(call.arg(1))));
}

std::uint32_t SvcAddressToObject(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), out = call.arg(1);
    return putName(call, out, call.core().LOAD_AddrToObj(address));
}

std::uint32_t SvcGetFunctionName(ServiceCall& call) {
    const std::uint32_t unitAddress = call.arg(0), out = call.arg(1);
    const auto mode = static_cast<std::int32_t>(call.arg(2));
    // Here a unit is required: zero is a failure, whereas SvcGetSourceName accepts it.
    if (!unitAddress) return call.rec(0);
    const std::string unit = call.machine().readText(unitAddress, kServiceTextLimit);
    return putName(call, out, call.core().LOAD_GetFUNCname(unit.c_str(), mode));
}

// The text is evaluated by the core with the given radix and flag, both passed on unchecked as
// signed numbers. A failed evaluation records the error and leaves the output word alone.
std::uint32_t SvcEvaluate(ServiceCall& call) {
    const std::string text = call.text(0);
    const auto radix = static_cast<int>(call.arg(1));
    const auto flag = static_cast<int>(call.arg(2));
    const std::uint32_t out = call.arg(3);
    std::uint32_t value = 0;
    if (!call.core().EXP_ASM_Eval(text.c_str(), radix, flag, &value)) return call.rec(0);
    call.putWord(out, value);
    return 1;
}

std::uint32_t SvcStoreBit(ServiceCall& call) {
    const std::string name = call.text(0);
    const std::uint32_t address = call.arg(1), bit = call.arg(2);
    // The program gives address then bit, but the core takes bit then address, so the two are
    // swapped: arguments name, 0x100, 3 become a call with name, 3, 0x100.
    return call.rec(call.core().LOAD_StorBit(name.c_str(), bit, address));
}

std::uint32_t SvcValueToBit(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), bit = call.arg(1), out = call.arg(2);
    const char* name = call.core().LOAD_ValToBit(bit, address);
    if (!name) {
        // Unlike putName, a failure here clears the output: the zero word makes the buffer read as
        // an empty text instead of what it held before.
        call.putWord(out, 0);
        return call.rec(0);
    }
    call.putText(out, name);
    return 1;
}

std::uint32_t SvcBitToValue(ServiceCall& call) {
    const std::string name = call.text(0);
    const std::uint32_t addressOut = call.arg(1), bitOut = call.arg(2);
    std::uint32_t bit = 0, address = 0;
    // The core fills bit before address while the program's output addresses come in the order
    // address, bit; matching them by name keeps each value in its own word.
    if (!call.core().LOAD_BitToVal(name.c_str(), &bit, &address)) return call.rec(0);
    call.putWord(addressOut, address);
    call.putWord(bitOut, bit);
    return 1;
}

}  // namespace qel::macro
