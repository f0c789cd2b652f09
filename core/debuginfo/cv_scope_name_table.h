// The names one scope defines, mapped to record ids separately for types,
// variables and functions. Names compare case-sensitively; equal names are
// all kept in the order added. Id 0 means none in every result.
#pragma once

#include <cstdint>
#include <memory>

#include "core/debuginfo/name_map.h"
#include "core/debuginfo/scope_name_list.h"
#include "platform/portable_types.h"

class UnitWriter;
class UnitImage;

// Functions get a first/next search where types and variables get a single find, because equal
// names are kept and one function name can carry several ids.
class QEL_EXPORT CVScopeNameTable {
public:
    virtual std::uint32_t FindTypeId(const char* name) const = 0;
    virtual const CVNameIdMap* GetTypeNames() const = 0;
    virtual std::uint32_t FindVariableId(const char* name) const = 0;
    virtual const CVNameIdMap* GetVariableNames() const = 0;
    virtual const CVNameIdMap* GetFunctionNames() const = 0;
    virtual void AddTypeName(const char* name, std::uint32_t id) = 0;
    virtual void AddVariableName(const char* name, std::uint32_t id) = 0;
    virtual void AddFunctionName(const char* name, std::uint32_t id) = 0;
    // Starts a search by name. FindNextFunctionId takes no name, so it depends on the search begun
    // here; neither is const because the place reached is kept between calls.
    virtual std::uint32_t FindFirstFunctionId(const char* name) = 0;
    virtual std::uint32_t FindNextFunctionId() = 0;
    // Each First/Next pair walks one kind of name and ends at 0. A name stored with id 0 would
    // look like the end of the walk, so ids need to be nonzero.
    virtual std::uint32_t FirstTypeId() = 0;
    virtual std::uint32_t NextTypeId() = 0;
    virtual std::uint32_t FirstVariableId() = 0;
    virtual std::uint32_t NextVariableId() = 0;
    virtual std::uint32_t FirstFunctionId() = 0;
    virtual std::uint32_t NextFunctionId() = 0;
    virtual void Write(UnitWriter& out) const = 0;
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
    virtual ~CVScopeNameTable();
};

// Inherits the interface virtually so that a scope class deriving from both its own interface and
// this class has a single CVScopeNameTable base, whose pure functions are answered by the
// overrides here. Without virtual on both paths the scope's interface side would stay abstract.
class QEL_EXPORT CVScopeNameTableImpl : public virtual CVScopeNameTable {
public:
    CVScopeNameTableImpl() = default;
    CVScopeNameTableImpl(const CVScopeNameTableImpl&) = delete;
    CVScopeNameTableImpl& operator=(const CVScopeNameTableImpl&) = delete;
    ~CVScopeNameTableImpl() override;

    std::uint32_t FindTypeId(const char* name) const override;
    // namesOf returns a reference, so the address handed out is not null even when types_ is.
    const CVNameIdMap* GetTypeNames() const override { return &namesOf(types_); }
    std::uint32_t FindVariableId(const char* name) const override;
    const CVNameIdMap* GetVariableNames() const override { return &namesOf(variables_); }
    const CVNameIdMap* GetFunctionNames() const override { return &namesOf(functions_); }
    void AddTypeName(const char* name, std::uint32_t id) override;
    void AddVariableName(const char* name, std::uint32_t id) override;
    void AddFunctionName(const char* name, std::uint32_t id) override;
    std::uint32_t FindFirstFunctionId(const char* name) override;
    std::uint32_t FindNextFunctionId() override;
    // With a null list the walk is over before it begins, and asking does not create the list.
    std::uint32_t FirstTypeId() override { return types_ ? types_->first() : 0; }
    std::uint32_t NextTypeId() override { return types_ ? types_->next() : 0; }
    std::uint32_t FirstVariableId() override { return variables_ ? variables_->first() : 0; }
    std::uint32_t NextVariableId() override { return variables_ ? variables_->next() : 0; }
    std::uint32_t FirstFunctionId() override { return functions_ ? functions_->first() : 0; }
    std::uint32_t NextFunctionId() override { return functions_ ? functions_->next() : 0; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    virtual void Clear();

private:
    // Most scopes define names of one kind only, and a program has a great
    // many scopes: a kind's list exists only once it holds a name.
    using LazyList = std::unique_ptr<ScopeNameList>;
    static const CVNameIdMap& namesOf(const LazyList& list);
    // Takes the list by non-const reference so that a null one can be filled; namesOf, taking it
    // const, cannot create one.
    static ScopeNameList& namesFor(LazyList& list);
    void resetAll();

    LazyList types_;
    LazyList variables_;
    LazyList functions_;
};
