// The LOAD_ exports of symbols, labels and bit symbols.
#include "core/api/load.h"

#include "core/loaders/export_guard.h"
#include "core/loaders/symbol_queries.h"
#include "core/out_parameter.h"

using qel::core::putOut;

using namespace qel::core::loaders;

namespace {

// Shared ending of the symbol listings: an empty entry gives 0 and leaves the caller's variables
// as they were, a found one fills them and gives 1.
std::int32_t give(const std::optional<NamedValue>& entry, const char** name,
                  std::uint32_t* value) {
    if (!entry) return 0;
    putOut(name, entry->name);
    putOut(value, entry->value);
    return 1;
}

// The same for bit symbols, which have two numbers. Both are 32-bit outputs, so swapping bit and
// address at a call would still compile.
std::int32_t give(const std::optional<BitSymbol>& entry, const char** name, std::uint32_t* bit,
                  std::uint32_t* address) {
    if (!entry) return 0;
    putOut(name, entry->name);
    putOut(bit, entry->bit);
    putOut(address, entry->address);
    return 1;
}

}  // namespace

extern "C" {

// A null result means that no name was found; the query's answer goes out unchanged.
const char* LOAD_ValToSym(std::int32_t kind, std::uint32_t value) {
    return guardedExport<const char*>(nullptr,
                                      [&] { return symbol_queries::valueToName(kind, value); });
}

// Success is told by the return value alone. A symbol whose value is 0 still returns 1, and after
// a 0 the value output has not been written.
std::int32_t LOAD_SymToVal(std::int32_t kind, const char* name, std::uint32_t* value) {
    return guardedExport(0, [&] {
        const auto found = symbol_queries::nameToValue(kind, name);
        if (found) putOut(value, *found);
        return found ? 1 : 0;
    });
}

// The kind goes to the query as the raw integer; this layer does not check it.
std::int32_t LOAD_StorSym(std::int32_t kind, const char* name, std::uint32_t value) {
    return guardedExport(
        0, [&] { return symbol_queries::storeUserSymbol(kind, name, value) ? 1 : 0; });
}

// The name and value are outputs only: which entry comes back depends on kind and mode, not on
// what the caller's variables hold.
std::int32_t LOAD_GlobalSymToVal(std::int32_t kind, const char** name, std::uint32_t* value,
                                 std::int32_t mode) {
    return guardedExport(0,
                         [&] { return give(symbol_queries::globalSymbol(kind, mode), name, value); });
}

// Differs from the global listing only in the query it calls, so a change to how results are
// handed out belongs in give(), which serves both.
std::int32_t LOAD_LocalSymToVal(std::int32_t kind, const char** name, std::uint32_t* value,
                                std::int32_t mode) {
    return guardedExport(0,
                         [&] { return give(symbol_queries::localSymbol(kind, mode), name, value); });
}

const char* LOAD_ValToBit(std::uint32_t bit, std::uint32_t address) {
    return guardedExport<const char*>(nullptr,
                                      [&] { return symbol_queries::bitToName(bit, address); });
}

std::int32_t LOAD_BitToVal(const char* name, std::uint32_t* bit, std::uint32_t* address) {
    // The caller supplied the name, so nothing is handed back for it and only the bit and address
    // are filled.
    return guardedExport(
        0, [&] { return give(symbol_queries::nameToBit(name), nullptr, bit, address); });
}

// Returns 1 or 0 from the query's bool, since the C interface has an integer result.
std::int32_t LOAD_StorBit(const char* name, std::uint32_t bit, std::uint32_t address) {
    return guardedExport(0,
                         [&] { return symbol_queries::storeUserBit(name, bit, address) ? 1 : 0; });
}

// Takes no kind, unlike the symbol listing: the mode alone selects the step.
std::int32_t LOAD_GlobalBitToVal(const char** name, std::uint32_t* bit, std::uint32_t* address,
                                 std::int32_t mode) {
    return guardedExport(0,
                         [&] { return give(symbol_queries::globalBit(mode), name, bit, address); });
}

std::int32_t LOAD_LocalBitToVal(const char** name, std::uint32_t* bit, std::uint32_t* address,
                                std::int32_t mode) {
    // The BitSymbol result selects the give() overload with separate bit and address outputs.
    return guardedExport(0,
                         [&] { return give(symbol_queries::localBit(mode), name, bit, address); });
}

}
