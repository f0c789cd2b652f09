// Records by id: types, variables and functions, each map in ascending id.
// A table owns the records it holds, except when it was rebuilt from a unit
// image: those records belong to the image.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/cv_variable.h"
#include "platform/portable_types.h"

class QEL_EXPORT CVNameTable {
public:
    // Each stores the record unless the id is present; a present id keeps its
    // first record and the new one stays with the caller (false).
    virtual bool AddType(std::uint32_t id, CVType* type) = 0;
    virtual bool AddVariable(std::uint32_t id, CVVariable* variable) = 0;
    virtual bool AddFunction(std::uint32_t id, CVFunction* function) = 0;
    virtual CVType* FindType(std::uint32_t id) = 0;
    virtual CVVariable* FindVariable(std::uint32_t id) = 0;
    virtual CVFunction* FindFunction(std::uint32_t id) = 0;
    virtual const CVType* FindType(std::uint32_t id) const = 0;
    virtual const CVVariable* FindVariable(std::uint32_t id) const = 0;
    virtual const CVFunction* FindFunction(std::uint32_t id) const = 0;
    virtual void CollectFunctionIds(const char* name, std::vector<std::uint32_t>& ids) const = 0;
    virtual const CVFunction* FindFunctionAt(std::uint32_t address) const = 0;
    virtual std::uint32_t GetLastTypeId() const = 0;
    virtual void Write(UnitWriter& out) const = 0;
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
    virtual ~CVNameTable();
};

class QEL_EXPORT CVNameTableImpl : public CVNameTable {
public:
    CVNameTableImpl() = default;
    CVNameTableImpl(const CVNameTableImpl&) = delete;
    CVNameTableImpl& operator=(const CVNameTableImpl&) = delete;
    ~CVNameTableImpl() override;

    bool AddType(std::uint32_t id, CVType* type) override;
    bool AddVariable(std::uint32_t id, CVVariable* variable) override;
    bool AddFunction(std::uint32_t id, CVFunction* function) override;
    CVType* FindType(std::uint32_t id) override;
    CVVariable* FindVariable(std::uint32_t id) override;
    CVFunction* FindFunction(std::uint32_t id) override;
    const CVType* FindType(std::uint32_t id) const override;
    const CVVariable* FindVariable(std::uint32_t id) const override;
    const CVFunction* FindFunction(std::uint32_t id) const override;
    void CollectFunctionIds(const char* name, std::vector<std::uint32_t>& ids) const override;
    const CVFunction* FindFunctionAt(std::uint32_t address) const override;
    std::uint32_t GetLastTypeId() const override;
    void Write(UnitWriter& out) const override;
    // Rebuilds the maps from the image; on any failure the table is left
    // empty and the image holds the reason.
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    // Destroys every record held (functions, variables, then types) and
    // empties the maps; the table stays usable.
    virtual void Clear();

    const std::map<std::uint32_t, CVType*>& types() const { return types_; }
    const std::map<std::uint32_t, CVVariable*>& variables() const { return variables_; }
    const std::map<std::uint32_t, CVFunction*>& functions() const { return functions_; }

private:
    void dropMaps();

    std::map<std::uint32_t, CVType*> types_;
    std::map<std::uint32_t, CVVariable*> variables_;
    std::map<std::uint32_t, CVFunction*> functions_;
    bool inImage_ = false;
};

// True when following referenced-type ids from some type of the map comes
// back to a type already on the path; such a graph would never end.
QEL_EXPORT bool hasReferenceLoop(const std::map<std::uint32_t, CVType*>& types);
