// Symbols, source lines and scopes.
#include "core/api/evt.h"
#include "core/api/load.h"
#include "host/frame/automation/method_handlers.h"

namespace qel::host::automation::methods {
namespace {

// Raised by showFile once the file and line have been handed to the core.
constexpr std::int32_t kFileRequestEvent = 1018;

// The limit itself still passes: only a text longer than `limit` bytes is refused.
bool textTooLong(const MethodCall& call, std::size_t param, std::size_t limit = kTextLimit) {
    return call.text(param).size() > limit;
}

// Keeps "no name" apart from an empty name, and keeps a null pointer out of std::string, which
// must not be built from one.
Value nameOrNull(const char* text) { return text ? Value(std::string(text)) : Value(NullText{}); }

// Shared by storSym (kind 1) and storLabel (kind 0). The address arrives as a signed integer and
// is reinterpreted, so -1 means 0xFFFFFFFF.
std::int32_t storeSymbol(MethodCall& call, std::int32_t kind) {
    if (textTooLong(call, 0)) return call.refuse(kErrOutOfRange);
    return call.ret(QEL_AUTOMATION_BIND(core(), LOAD_StorSym)(kind, call.text(0).c_str(),
                                                             std::uint32_t(call.integer(1))));
}

}  // namespace

std::int32_t storSym(MethodCall& call) { return storeSymbol(call, 1); }
std::int32_t storLabel(MethodCall& call) { return storeSymbol(call, 0); }

std::int32_t storBit(MethodCall& call) {
    if (textTooLong(call, 0)) return call.refuse(kErrOutOfRange);
    // The core takes the bit number first, the method the address.
    return call.ret(QEL_AUTOMATION_BIND(core(), LOAD_StorBit)(call.text(0).c_str(), std::uint32_t(call.integer(2)),
                                                             std::uint32_t(call.integer(1))));
}

// The return value is 1 whether or not a name was found; the caller must test parameter 2 for
// null.
std::int32_t valToSym(MethodCall& call) {
    const char* name = QEL_AUTOMATION_BIND(core(), LOAD_ValToSym)(call.integer(0), std::uint32_t(call.integer(1)));
    call.set(2, nameOrNull(name));
    return call.ret(1);
}

std::int32_t symToVal(MethodCall& call) {
    if (textTooLong(call, 1)) return call.refuse(kErrOutOfRange);
    // Starts at 0 because parameter 2 is set even when the lookup fails, and must not then carry
    // an indeterminate value.
    std::uint32_t value = 0;
    const std::int32_t result =
        QEL_AUTOMATION_BIND(core(), LOAD_SymToVal)(call.integer(0), call.text(1).c_str(), &value);
    // Handed back as signed: a value of 0x80000000 reaches the caller as -2147483648, with the
    // same bits.
    call.set(2, std::int32_t(value));
    return call.ret(result);
}

// Parameters 1 and 0 go to the core in swapped order, in line with storBit. As in valToSym, the
// result is 1 even for a null name.
std::int32_t valToBit(MethodCall& call) {
    const char* name =
        QEL_AUTOMATION_BIND(core(), LOAD_ValToBit)(std::uint32_t(call.integer(1)), std::uint32_t(call.integer(0)));
    call.set(2, nameOrNull(name));
    return call.ret(1);
}

std::int32_t bitToVal(MethodCall& call) {
    if (textTooLong(call, 0)) return call.refuse(kErrOutOfRange);
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
    // The core fills the bit before the address, while the method returns the address in parameter
    // 1 and the bit in parameter 2.
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), LOAD_BitToVal)(call.text(0).c_str(), &bit, &address);
    call.set(1, std::int32_t(address));
    call.set(2, std::int32_t(bit));
    return call.ret(result);
}

std::int32_t addrToLine(MethodCall& call) {
    auto first = QEL_AUTOMATION_BIND(core(), LOAD_AddrToLine);
    auto second = QEL_AUTOMATION_BIND(core(), LOAD_AddrToLine2);
    const auto address = std::uint32_t(call.integer(0));
    std::uint16_t line = 0;
    const char* file = nullptr;
    std::int32_t result = first(address, &line, &file);
    // The second lookup is only a fallback: it runs when the first returns 0, and its result then
    // becomes the method's.
    if (!result) result = second(address, &line, &file);
    // A failed lookup may have written to either variable, so both are cleared before they are
    // handed out.
    if (!result) {
        line = 0;
        file = nullptr;
    }
    call.set(1, std::int32_t(line));
    // Unlike the name lookups, a missing file comes back as an empty string, not as null.
    call.set(2, std::string(file ? file : ""));
    return call.ret(result);
}

std::int32_t lineToAddr(MethodCall& call) {
    if (textTooLong(call, 0)) return call.refuse(kErrOutOfRange);
    std::uint32_t address = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), LOAD_LineToAddr)(
        call.text(0).c_str(), std::uint32_t(std::uint16_t(call.integer(1))), &address);
    call.set(2, std::int32_t(address));
    return call.ret(result);
}

std::int32_t showFile(MethodCall& call) {
    if (textTooLong(call, 0)) return call.refuse(kErrOutOfRange);
    auto setFile = QEL_AUTOMATION_BIND(core(), EVT_SetFile);
    auto happen = QEL_AUTOMATION_BIND(core(), EVT_Happen);
    // The caller counts lines from 0, the core from 1; the line is 16 bits,
    // and 0x7FFFFFFF + 1 wraps as unsigned arithmetic, not as a signed overflow.
    setFile(std::uint16_t(std::uint32_t(call.integer(1)) + 1), call.text(0).c_str(), std::uint32_t(call.integer(2)));
    // The file must be set before the event is raised. Any answer other than exactly 1 is reported
    // as 0.
    return call.ret(happen(kFileRequestEvent) == 1 ? 1 : 0);
}

std::int32_t getNowSrc(MethodCall& call) {
    const char* file = nullptr;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), LOAD_GetNowSrc)(&file);
    // The pointer is read only when the call succeeded and set it; otherwise the caller gets an
    // empty string.
    call.set(0, std::string(result && file ? file : ""));
    return call.ret(result);
}

std::int32_t setObjScope(MethodCall& call) {
    // Scope texts have a limit of their own instead of the default kTextLimit.
    if (textTooLong(call, 0, kScopeTextLimit)) return call.refuse(kErrOutOfRange);
    return call.ret(QEL_AUTOMATION_BIND(core(), LOAD_SetObjScope)(call.text(0).c_str()));
}

std::int32_t setAddrScope(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), LOAD_SetAddrScope)(std::uint32_t(call.integer(0))));
}

std::int32_t addrToObj(MethodCall& call) {
    call.set(1, nameOrNull(QEL_AUTOMATION_BIND(core(), LOAD_AddrToObj)(std::uint32_t(call.integer(0)))));
    return call.ret(1);
}

}  // namespace qel::host::automation::methods
