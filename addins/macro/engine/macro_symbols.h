// The symbol tables a module brings: triples, functions with their locals,
// named pair lists and globals with their type chains. Every record is taken
// from the engine's fixed symbol arena and kept until the engine goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qel::macro {

inline constexpr std::size_t kSymbolArenaSize = 1048576;
inline constexpr std::size_t kShortNameLength = 63;
inline constexpr std::size_t kPairNameLength = 255;

enum class TypeKind : std::uint32_t { Word = 1, Byte = 2, Pointer = 3, FarPointer = 4, Array = 5 };

struct MacroTypeItem {
    MacroTypeItem* next = nullptr;
    MacroTypeItem* previous = nullptr;
    std::uint32_t kind = 0;
    std::uint32_t size = 0;
    std::uint32_t count = 0;
};

struct MacroVariableRecord {
    MacroVariableRecord* next = nullptr;
    std::string name;
    std::uint32_t value = 0;
    std::uint32_t variableClass = 0;  // 1 global, 2 local
    // The items from the outermost inward; the base type is not among them
    // but referred to, since one base item serves every variable.
    MacroTypeItem* firstItem = nullptr;
    MacroTypeItem* lastItem = nullptr;
    const MacroTypeItem* base = nullptr;
};

struct MacroTripleRecord {
    std::string name;
    std::uint32_t first = 0, second = 0, third = 0;
};

struct MacroFunctionRecord {
    std::string name;
    std::string plainName;
    std::int32_t firstByte = 0;
    std::int32_t lastByte = 0;
    MacroVariableRecord* firstLocal = nullptr;
    MacroVariableRecord* lastLocal = nullptr;
};

struct MacroPair {
    std::uint32_t first = 0, second = 0;
};

struct MacroPairList {
    std::string name;
    std::deque<MacroPair> pairs;
};

// Counts what the records take in a fixed arena of 32-bit records, so a
// module cannot make the engine hold more than that.
class MacroSymbolArena {
public:
    // False (and nothing taken) when the request would reach the end.
    bool take(std::size_t bytes);
    std::size_t used() const { return used_; }

private:
    std::size_t used_ = 0;
};

class MacroSymbolTables {
public:
    MacroSymbolTables();

    // Each returns null when the arena is exhausted.
    MacroTripleRecord* addTriple(std::string name);
    MacroFunctionRecord* addFunction(std::string name, std::int32_t first, std::int32_t last);
    // The list of that name (compared without case), made when new.
    MacroPairList* pairList(std::string_view name);
    bool addPair(MacroPairList& list, std::uint32_t first, std::uint32_t second);
    MacroVariableRecord* addGlobal(std::string name, std::uint32_t value);
    MacroVariableRecord* addLocal(MacroFunctionRecord& function, std::string name, std::uint32_t value);
    // Appends a pointer or array item; false when the arena is exhausted.
    bool appendItem(MacroVariableRecord& variable, std::uint32_t kind, std::uint32_t count);
    // Ends the chain with the shared base item of that kind and sizes it.
    void finishChain(MacroVariableRecord& variable, std::uint32_t kind);

    // The first function in file order with first byte + 5 <= address <= last byte.
    const MacroFunctionRecord* findFunction(std::uint32_t address) const;
    // The first function of that name, compared without case.
    MacroFunctionRecord* functionNamed(std::string_view name);

    const std::deque<MacroTripleRecord>& triples() const { return triples_; }
    const std::deque<MacroFunctionRecord>& functions() const { return functions_; }
    const std::deque<MacroPairList>& pairLists() const { return pairLists_; }
    const std::deque<MacroVariableRecord>& variables() const { return variables_; }
    const MacroVariableRecord* firstGlobal() const { return firstGlobal_; }
    const MacroTypeItem& wordBase() const { return wordBase_; }
    const MacroTypeItem& byteBase() const { return byteBase_; }
    const MacroSymbolArena& arena() const { return arena_; }

private:
    MacroSymbolArena arena_;
    MacroTypeItem wordBase_;
    MacroTypeItem byteBase_;
    std::deque<MacroTripleRecord> triples_;
    std::deque<MacroFunctionRecord> functions_;
    std::deque<MacroPairList> pairLists_;
    std::deque<MacroVariableRecord> variables_;
    std::deque<MacroTypeItem> items_;
    MacroVariableRecord* firstGlobal_ = nullptr;
    MacroVariableRecord* lastGlobal_ = nullptr;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qel::macro
