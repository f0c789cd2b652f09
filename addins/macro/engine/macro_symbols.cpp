/*
 * Builds the symbol tables while a module is parsed and answers lookups in them. Adding a record
 * first takes its nominal size from the arena counter and changes no table when that is refused.
 * The records sit in deques, which do not move their elements when they grow at the end, so the
 * links between functions, variables and type items can be plain pointers. A variable's chain is
 * built by appendItem calls and closed by finishChain.
 */
#include "addins/macro/engine/macro_symbols.h"

#include <algorithm>

namespace qel::macro {
namespace {

// What each record takes in the fixed arena: links, fixed name fields and
// values, four bytes a word.
constexpr std::size_t kTripleBytes = 4 + 64 + 12;
constexpr std::size_t kFunctionBytes = 4 + 64 + 64 + 8 + 8;
constexpr std::size_t kPairListBytes = 4 + 256 + 8;
constexpr std::size_t kPairBytes = 4 + 8;
constexpr std::size_t kVariableBytes = 4 + 64 + 4 + 4 + 8;
constexpr std::size_t kTypeItemBytes = 4 + 4 + 4 + 4 + 4;
constexpr std::uint32_t kWordSize = 4;
constexpr std::uint32_t kByteSize = 1;
constexpr std::int64_t kHandlerLead = 5;

// Folds ASCII letters alone, so the result does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool MacroSymbolArena::take(std::size_t bytes) {
    // A request that would bring used_ to exactly kSymbolArenaSize is refused too, so the last
    // byte is never given out.
    if (used_ + bytes >= kSymbolArenaSize) return false;
    used_ += bytes;
    return true;
}

MacroSymbolTables::MacroSymbolTables() {
    wordBase_.kind = static_cast<std::uint32_t>(TypeKind::Word);
    wordBase_.size = kWordSize;
    byteBase_.kind = static_cast<std::uint32_t>(TypeKind::Byte);
    byteBase_.size = kByteSize;
}

MacroTripleRecord* MacroSymbolTables::addTriple(std::string name) {
    if (!arena_.take(kTripleBytes)) return nullptr;
    return &triples_.emplace_back(MacroTripleRecord{std::move(name)});
}

MacroFunctionRecord* MacroSymbolTables::addFunction(std::string name, std::int32_t first, std::int32_t last) {
    if (!arena_.take(kFunctionBytes)) return nullptr;
    MacroFunctionRecord& record = functions_.emplace_back();
    record.name = std::move(name);
    record.firstByte = first;
    record.lastByte = last;
    return &record;
}

MacroPairList* MacroSymbolTables::pairList(std::string_view name) {
    // A list found here costs no arena space; only a new name does.
    for (auto& list : pairLists_) {
        if (equalsIgnoringCase(list.name, name)) return &list;
    }
    if (!arena_.take(kPairListBytes)) return nullptr;
    return &pairLists_.emplace_back(MacroPairList{std::string(name), {}});
}

bool MacroSymbolTables::addPair(MacroPairList& list, std::uint32_t first, std::uint32_t second) {
    if (!arena_.take(kPairBytes)) return false;
    list.pairs.push_back({first, second});
    return true;
}

MacroVariableRecord* MacroSymbolTables::addGlobal(std::string name, std::uint32_t value) {
    if (!arena_.take(kVariableBytes)) return nullptr;
    MacroVariableRecord& record = variables_.emplace_back();
    record.name = std::move(name);
    record.value = value;
    record.variableClass = 1;
    // Globals are chained in the order they are added. Locals share variables_ with them but hang
    // on a chain of their own function, so walking variables_ meets both kinds.
    if (lastGlobal_) lastGlobal_->next = &record;
    else firstGlobal_ = &record;
    lastGlobal_ = &record;
    return &record;
}

MacroVariableRecord* MacroSymbolTables::addLocal(MacroFunctionRecord& function, std::string name,
                                                 std::uint32_t value) {
    if (!arena_.take(kVariableBytes)) return nullptr;
    MacroVariableRecord& record = variables_.emplace_back();
    record.name = std::move(name);
    record.value = value;
    record.variableClass = 2;
    if (function.lastLocal) function.lastLocal->next = &record;
    else function.firstLocal = &record;
    function.lastLocal = &record;
    return &record;
}

bool MacroSymbolTables::appendItem(MacroVariableRecord& variable, std::uint32_t kind, std::uint32_t count) {
    if (!arena_.take(kTypeItemBytes)) return false;
    MacroTypeItem& item = items_.emplace_back();
    item.kind = kind;
    item.count = count;
    // finishChain walks these back links from the innermost item outward.
    item.previous = variable.lastItem;
    if (variable.lastItem) variable.lastItem->next = &item;
    else variable.firstItem = &item;
    variable.lastItem = &item;
    return true;
}

// Sizes can be set only now, since an array's size depends on what lies inside it. An array takes
// its count times the inner size, and a pointer takes 4 whatever it points to: for 3 arrays of 4
// words the inner item gets 16 and the outer 48.
void MacroSymbolTables::finishChain(MacroVariableRecord& variable, std::uint32_t kind) {
    // Any kind but Word gets the byte base; the loader passes only these two. The pointer leads
    // into this object, so a copy of the tables would still refer to the original.
    const MacroTypeItem& base = kind == static_cast<std::uint32_t>(TypeKind::Word) ? wordBase_ : byteBase_;
    variable.base = &base;
    std::uint32_t carried = base.size;
    for (MacroTypeItem* item = variable.lastItem; item; item = item->previous) {
        if (item->kind == static_cast<std::uint32_t>(TypeKind::Array)) item->size = item->count * carried;
        else item->size = kWordSize;
        carried = item->size;
    }
}

const MacroFunctionRecord* MacroSymbolTables::findFunction(std::uint32_t address) const {
    // The address is read as signed to match the stored range, so 0xFFFFFFFF is -1. The 64-bit
    // type keeps firstByte + kHandlerLead from overflowing. A function from 100 to 120 matches 105
    // to 120, not 104.
    const auto signedAddress = static_cast<std::int64_t>(static_cast<std::int32_t>(address));
    for (const auto& function : functions_) {
        if (std::int64_t(function.firstByte) + kHandlerLead <= signedAddress && signedAddress <= function.lastByte)
            return &function;
    }
    return nullptr;
}

MacroFunctionRecord* MacroSymbolTables::functionNamed(std::string_view name) {
    for (auto& function : functions_) {
        if (equalsIgnoringCase(function.name, name)) return &function;
    }
    return nullptr;
}

}  // namespace qel::macro
