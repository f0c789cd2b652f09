// A debugging-information database of a few units and functions, held in
// plain containers, for the queries that read units and functions.
#pragma once

#include <string>
#include <vector>

#include "core/loaders/debug_info_access.h"

namespace qel::core::loaders::test {

// Both low and high belong to the function. The scope comes last with a default, so an initialiser
// list can leave it out.
struct FakeFunction {
    std::uint32_t id;
    std::string name;
    std::uint32_t low;
    std::uint32_t high;
    FunctionScope scope = FunctionScope::Global;
};

struct FakeUnit {
    std::uint32_t id;
    std::string name;
    std::uint32_t low;
    std::uint32_t high;
    std::vector<std::string> sources;
    std::vector<FakeFunction> functions;
};

// Tests fill units directly, and look-ups scan it in order, so the first match wins where ranges
// or names overlap. The unit, source and function walks keep separate positions and can be
// interleaved. Returned names point into the strings held here, so they last only while units is
// left unchanged.
class FakeDebugInfo final : public DebugInfoAccess {
public:
    std::vector<FakeUnit> units;
    // Counts the calls of selectCurrentScope, so a test can tell whether a query made one; nothing
    // here resets it.
    int scopeSelections = 0;

    void configure(const DatabaseSettings&) override {}
    void init() override {}
    void clear() override {}
    void endAllScopes() override {}

    // The high address is included: a unit from 0x1000 to 0x10FF holds 0x10FF but not 0x1100. One
    // whose low is above its high holds nothing.
    std::optional<CompUnit> addrToCompUnit(std::uint32_t address) override {
        for (const FakeUnit& u : units)
            if (address >= u.low && address <= u.high) return CompUnit{u.id, u.name.c_str()};
        return std::nullopt;
    }
    std::optional<std::uint32_t> compUnitId(const char* name) override {
        for (const FakeUnit& u : units)
            if (u.name == name) return u.id;
        return std::nullopt;
    }
    std::optional<CompUnit> firstCompUnit() override {
        unit_ = 0;
        return unitAt();
    }
    // Steps before reading, so firstCompUnit has to come first; otherwise the walk would begin at
    // the second unit.
    std::optional<CompUnit> nextCompUnit() override {
        ++unit_;
        return unitAt();
    }
    // An unknown id leaves no unit selected, so this call and the nextSrcName calls after it
    // return null.
    const char* firstSrcName(std::uint32_t unitId) override {
        srcUnit_ = find(unitId);
        src_ = 0;
        return srcAt();
    }
    const char* nextSrcName() override {
        ++src_;
        return srcAt();
    }
    // Yields only the function's id; function() turns that into a name and a range.
    std::optional<std::uint32_t> firstFunc(std::uint32_t unitId) override {
        funcUnit_ = find(unitId);
        func_ = 0;
        return funcAt();
    }
    std::optional<std::uint32_t> nextFunc() override {
        ++func_;
        return funcAt();
    }
    std::optional<FunctionSpan> function(std::uint32_t id) override {
        for (const FakeUnit& u : units)
            for (const FakeFunction& f : u.functions)
                if (f.id == id) return span(f);
        return std::nullopt;
    }
    std::optional<FunctionSpan> addrToFunc(std::uint32_t address) override {
        for (const FakeUnit& u : units)
            for (const FakeFunction& f : u.functions)
                if (address >= f.low && address <= f.high) return span(f);
        return std::nullopt;
    }
    // Tries the scopes in turn over all units, so a File function in the last unit is found before
    // a Global one of the same name in the first.
    std::optional<FunctionSpan> funcByName(const char* name) override {
        for (FunctionScope s : {FunctionScope::Local, FunctionScope::File, FunctionScope::Global})
            if (auto f = funcByName(name, s)) return f;
        return std::nullopt;
    }
    std::optional<FunctionSpan> funcByName(const char* name, FunctionScope scope) override {
        for (const FakeUnit& u : units)
            for (const FakeFunction& f : u.functions)
                if (f.name == name && f.scope == scope) return span(f);
        return std::nullopt;
    }
    // The scope plays no part here: the first function of that name in the unit is taken.
    std::optional<FunctionSpan> funcInUnit(const char* name, std::uint32_t unitId) override {
        if (const FakeUnit* u = find(unitId))
            for (const FakeFunction& f : u->functions)
                if (f.name == name) return span(f);
        return std::nullopt;
    }
    void selectCurrentScope() override { ++scopeSelections; }

private:
    static FunctionSpan span(const FakeFunction& f) { return {f.name.c_str(), f.low, f.high}; }
    const FakeUnit* find(std::uint32_t id) const {
        for (const FakeUnit& u : units)
            if (u.id == id) return &u;
        return nullptr;
    }
    std::optional<CompUnit> unitAt() const {
        // Covers both an empty database and a walk that has passed the last unit.
        if (unit_ >= units.size()) return std::nullopt;
        return CompUnit{units[unit_].id, units[unit_].name.c_str()};
    }
    const char* srcAt() const {
        return srcUnit_ && src_ < srcUnit_->sources.size() ? srcUnit_->sources[src_].c_str()
                                                          : nullptr;
    }
    std::optional<std::uint32_t> funcAt() const {
        if (!funcUnit_ || func_ >= funcUnit_->functions.size()) return std::nullopt;
        return funcUnit_->functions[func_].id;
    }

    std::size_t unit_ = 0;
    // Points into units, so adding or removing units during a walk can leave it dangling; start
    // again with firstSrcName after such a change.
    const FakeUnit* srcUnit_ = nullptr;
    std::size_t src_ = 0;
    const FakeUnit* funcUnit_ = nullptr;
    std::size_t func_ = 0;
};

}  // namespace qel::core::loaders::test
