// The file scope of a compilation unit and the local scopes of functions and
// their nested blocks. Each scope object answers its own interface, its
// scope-name table and its address range; each of these exists once per
// object.
#pragma once

#include <cstdint>
#include <vector>

#include "core/debuginfo/cv_addr_range.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_scope_name_table.h"
#include "core/debuginfo/pooled_record.h"
#include "platform/portable_types.h"

class QEL_EXPORT CVFileScope : public virtual CVScopeNameTable, public virtual CVAddrRange {
public:
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual void AddSrcName(const char* name) = 0;
    virtual const char* FirstSrcName() = 0;
    virtual const char* NextSrcName() = 0;
    ~CVFileScope() override;
};

class CVLocalScope;
using CVLocalScopeList = qel::core::debuginfo::SmallList<CVLocalScope*>;

class QEL_EXPORT CVLocalScope : public virtual CVScopeNameTable, public virtual CVAddrRange {
public:
    virtual const CVLocalScopeList* GetSubScopes() const = 0;
    virtual void SetUnitId(std::uint32_t unitId) = 0;
    virtual std::uint32_t GetUnitId() const = 0;
    virtual void SetParent(CVLocalScope* parent) = 0;
    virtual CVLocalScope* GetParent() const = 0;
    virtual CVLocationList* GetFrameBase() = 0;
    virtual const CVLocationList* GetFrameBase() const = 0;
    virtual CVLocalScope* FindScope(std::uint32_t address) = 0;
    virtual const CVLocalScope* FindScope(std::uint32_t address) const = 0;
    virtual const CVLocalScopeList* AddSubScope(CVLocalScope* child) = 0;
    virtual std::int32_t GetOffsetFromPrevFBpos() const = 0;
    virtual void SetOffsetFromPrevFBpos(std::int32_t offset) = 0;
    virtual bool ReadInPlace(UnitImage& image, CVLocalScope* parent) = 0;
    using CVScopeNameTable::ReadInPlace;
    ~CVLocalScope() override;
};

class QEL_EXPORT CVFileScopeImpl : public CVFileScope,
                                   public CVScopeNameTableImpl,
                                   public CVAddrRangeImpl {
public:
    QEL_POOLED_RECORD;
    CVFileScopeImpl(const char* name, std::uint32_t low, std::uint32_t high);
    ~CVFileScopeImpl() override;

    const char* GetName() const override { return name_; }
    void SetName(const char* name) override { name_ = name; }
    void AddSrcName(const char* name) override;
    const char* FirstSrcName() override;
    const char* NextSrcName() override;

private:
    const char* name_;
    std::vector<const char*> sourceNames_;
    std::size_t cursor_;  // == size() when not on a name
};

// Owns its sub-scopes; neither its parent nor its frame-base steps.
class QEL_EXPORT CVLocalScopeImpl : public CVLocalScope,
                                    public CVScopeNameTableImpl,
                                    public CVAddrRangeImpl {
public:
    QEL_POOLED_RECORD;
    CVLocalScopeImpl(std::uint32_t low, std::uint32_t high, std::uint32_t unitId);
    CVLocalScopeImpl(const CVLocalScopeImpl&) = delete;
    CVLocalScopeImpl& operator=(const CVLocalScopeImpl&) = delete;
    ~CVLocalScopeImpl() override;

    const CVLocalScopeList* GetSubScopes() const override { return &subScopes_; }
    void SetUnitId(std::uint32_t unitId) override { unitId_ = unitId; }
    std::uint32_t GetUnitId() const override { return unitId_; }
    void SetParent(CVLocalScope* parent) override;
    CVLocalScope* GetParent() const override { return parent_; }
    CVLocationList* GetFrameBase() override { return &frameBase_; }
    const CVLocationList* GetFrameBase() const override { return &frameBase_; }
    CVLocalScope* FindScope(std::uint32_t address) override;
    const CVLocalScope* FindScope(std::uint32_t address) const override;
    const CVLocalScopeList* AddSubScope(CVLocalScope* child) override;
    std::int32_t GetOffsetFromPrevFBpos() const override { return offsetFromPrevFB_; }
    void SetOffsetFromPrevFBpos(std::int32_t offset) override { offsetFromPrevFB_ = offset; }
    // Rebuilds the scope's own names from the image and hangs it below
    // parent; the whole-scope record around it belongs to the unit scope.
    bool ReadInPlace(UnitImage& image, CVLocalScope* parent) override;
    using CVScopeNameTableImpl::ReadInPlace;
    // For a scope rebuilt from an image: forgets its sub-scopes and steps
    // (bytes of the image, released there) so that destroying it frees none.
    void ReleaseInPlace() override;

private:
    // The two numbers side by side, so that no padding follows either.
    std::uint32_t unitId_;
    std::int32_t offsetFromPrevFB_ = 0;
    CVLocalScope* parent_ = nullptr;
    CVLocationList frameBase_;
    CVLocalScopeList subScopes_;
};
