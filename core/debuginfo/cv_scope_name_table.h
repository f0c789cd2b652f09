// The names one scope defines, mapped to record ids separately for types,
// variables and functions. Names compare case-sensitively; equal names are
// all kept in the order added. Id 0 means none in every result.
#pragma once

#include <cstdint>

#include "core/debuginfo/name_map.h"
#include "platform/portable_types.h"

class UnitWriter;
class UnitImage;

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
    virtual std::uint32_t FindFirstFunctionId(const char* name) = 0;
    virtual std::uint32_t FindNextFunctionId() = 0;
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

class QEL_EXPORT CVScopeNameTableImpl : public virtual CVScopeNameTable {
public:
    CVScopeNameTableImpl() = default;
    CVScopeNameTableImpl(const CVScopeNameTableImpl&) = delete;
    CVScopeNameTableImpl& operator=(const CVScopeNameTableImpl&) = delete;
    ~CVScopeNameTableImpl() override;

    std::uint32_t FindTypeId(const char* name) const override;
    const CVNameIdMap* GetTypeNames() const override { return &types_; }
    std::uint32_t FindVariableId(const char* name) const override;
    const CVNameIdMap* GetVariableNames() const override { return &variables_; }
    const CVNameIdMap* GetFunctionNames() const override { return &functions_; }
    void AddTypeName(const char* name, std::uint32_t id) override;
    void AddVariableName(const char* name, std::uint32_t id) override;
    void AddFunctionName(const char* name, std::uint32_t id) override;
    std::uint32_t FindFirstFunctionId(const char* name) override;
    std::uint32_t FindNextFunctionId() override;
    std::uint32_t FirstTypeId() override { return types_.first(); }
    std::uint32_t NextTypeId() override { return types_.next(); }
    std::uint32_t FirstVariableId() override { return variables_.first(); }
    std::uint32_t NextVariableId() override { return variables_.next(); }
    std::uint32_t FirstFunctionId() override { return functions_.first(); }
    std::uint32_t NextFunctionId() override { return functions_.next(); }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    virtual void Clear();

private:
    // A name map with the one cursor its kind iterates with.
    struct CursorMap : CVNameIdMap {
        CVNameIdMap::const_iterator cursor{};
        bool cursorSet = false;
        std::uint32_t first();
        std::uint32_t next();
        void reset();
    };
    void resetAll();

    CursorMap types_;
    CursorMap variables_;
    CursorMap functions_;
    const char* rememberedFunction_ = nullptr;
};
