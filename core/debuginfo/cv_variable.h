// Variable records: global, file-local and local variables, formal
// parameters, data members, static data members and enumerators.
#pragma once

#include <cstdint>
#include <vector>

#include "core/debuginfo/cv_location.h"
#include "platform/portable_types.h"

namespace qel::core {
class CStringArena;
}

// Common interface to variable and member records, so lists and callers handle both through
// CVVariable*. The member-only calls (record id, bit field, parent type, constant) are declared
// here too, so no cast is needed to make them.
class QEL_EXPORT CVVariable {
public:
    // Virtual so that deleting through CVVariable* runs the derived destructor and also picks that
    // class's own operator delete, which hands the storage back to the pool it came from.
    virtual ~CVVariable();
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;
    virtual void SetType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetType() const = 0;
    virtual void SetArtificial(std::int32_t value) = 0;
    virtual void SetArtificialFlag(std::uint8_t flag) = 0;
    virtual bool IsArtificial() const = 0;
    virtual void SetExternal(std::int32_t value) = 0;
    virtual void SetExternalFlag(std::uint8_t flag) = 0;
    virtual bool IsExternal() const = 0;
    virtual void SetAccessibility(std::uint32_t value) = 0;
    virtual std::uint32_t GetAccessibility() const = 0;
    virtual CVLocationList* GetLocation() = 0;
    virtual const CVLocationList* GetLocation() const = 0;
    virtual void SetReserved(std::uint32_t value) = 0;
    virtual std::uint32_t GetReserved() const = 0;
    virtual void SetRecordId(std::uint32_t id) = 0;
    virtual std::uint32_t GetRecordId() const = 0;
    virtual void SetBitField(std::uint8_t flag) = 0;
    virtual bool IsBitField() const = 0;
    virtual void SetBitSize(std::uint32_t bits) = 0;
    virtual std::uint32_t GetBitSize() const = 0;
    virtual void SetBitOffset(std::uint32_t bits) = 0;
    virtual std::uint32_t GetBitOffset() const = 0;
    virtual void SetParentType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetParentType() const = 0;
    virtual void SetConstValue(std::uint32_t value) = 0;
    virtual std::uint32_t GetConstValue() const = 0;
    virtual void Write(UnitWriter& out) const = 0;
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
};

using CVVariableList = qel::core::debuginfo::SmallList<CVVariable*>;

// The plain variable record, and the base that member records and resident copies extend.
class QEL_EXPORT CVVariableImpl : public CVVariable {
public:
    QEL_POOLED_RECORD;
    CVVariableImpl() = default;
    // Shares the source's location steps.
    explicit CVVariableImpl(const CVVariable& source);
    // An argument of static type CVVariableImpl selects this deleted overload, not the one above;
    // bind it to a const CVVariable& first, or use Assign.
    CVVariableImpl(const CVVariableImpl&) = delete;
    CVVariableImpl& operator=(const CVVariableImpl&) = delete;
    ~CVVariableImpl() override;

    void Assign(const CVVariable& source);

    // Keeps the pointer, not a copy, so the text must live as long as the record uses it.
    void SetName(const char* name) override { name_ = name; }
    const char* GetName() const override { return name_; }
    void SetType(std::uint32_t typeId) override { type_ = typeId; }
    std::uint32_t GetType() const override { return type_; }
    // Any nonzero value becomes 1. Narrowing to the byte directly would lose some: 256 would turn
    // into 0.
    void SetArtificial(std::int32_t value) override { artificial_ = value != 0; }
    // Stores the byte as given, so 2 stays 2; IsArtificial tests against zero and still answers
    // true.
    void SetArtificialFlag(std::uint8_t flag) override { artificial_ = flag; }
    bool IsArtificial() const override { return artificial_ != 0; }
    void SetExternal(std::int32_t value) override { external_ = value != 0; }
    void SetExternalFlag(std::uint8_t flag) override { external_ = flag; }
    bool IsExternal() const override { return external_ != 0; }
    void SetAccessibility(std::uint32_t value) override { accessibility_ = value; }
    std::uint32_t GetAccessibility() const override { return accessibility_; }
    // The record's own list, never null; the pointer is good only while the record lives.
    CVLocationList* GetLocation() override { return &location_; }
    const CVLocationList* GetLocation() const override { return &location_; }
    void SetReserved(std::uint32_t value) override { reserved_ = value; }
    std::uint32_t GetReserved() const override { return reserved_; }
    // A plain variable has no storage for the member words: this setter and those below drop the
    // value, and their getters answer 0 or false. A caller that needs to keep the values must
    // create a CVMemberVariable.
    void SetRecordId(std::uint32_t) override {}
    std::uint32_t GetRecordId() const override { return 0; }
    void SetBitField(std::uint8_t) override {}
    bool IsBitField() const override { return false; }
    void SetBitSize(std::uint32_t) override {}
    std::uint32_t GetBitSize() const override { return 0; }
    void SetBitOffset(std::uint32_t) override {}
    std::uint32_t GetBitOffset() const override { return 0; }
    void SetParentType(std::uint32_t) override {}
    std::uint32_t GetParentType() const override { return 0; }
    void SetConstValue(std::uint32_t) override {}
    std::uint32_t GetConstValue() const override { return 0; }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    // A tagged variable or member record (tag 3 or 11) taken from the image
    // and re-linked; null, with the image failed, on anything else.
    static CVVariable* ReadTagged(UnitImage& image);

protected:
    virtual std::uint32_t classNumber() const;
    // Empty because a plain variable has no words beyond the common ones; CVMemberVariable
    // overrides it.
    virtual void writeFixedTail(UnitWriter&) const {}
    void writeCommon(UnitWriter& out, std::uint32_t tag, std::size_t fixedSize) const;
    void readCommon(const UnitFixedPart& part);

private:
    const char* name_ = nullptr;
    std::uint32_t type_ = 0;
    // Starts with all bits set, unlike the other words, so a stored 0 can be told from a value
    // nobody set.
    std::uint32_t reserved_ = 0xFFFFFFFFu;
    std::uint32_t accessibility_ = 0;
    // The flags fill the gap before the list: a program has hundreds of
    // thousands of variables.
    std::uint8_t artificial_ = 0;
    std::uint8_t external_ = 0;
    CVLocationList location_;
};

// Adds the member words and overrides the calls that CVVariableImpl leaves empty. Name, type,
// flags and location stay in the base.
class QEL_EXPORT CVMemberVariable : public CVVariableImpl {
public:
    // Needed again here: with the inherited operator new a member record would ask the variables
    // pool for more than its record size, and takeRecord would throw std::bad_alloc.
    QEL_POOLED_RECORD;
    CVMemberVariable() = default;
    // The variable part as CVVariableImpl's, then the member words of the
    // source (0 and false from a plain variable).
    explicit CVMemberVariable(const CVVariable& source);
    ~CVMemberVariable() override;

    void SetRecordId(std::uint32_t id) override { recordId_ = id; }
    std::uint32_t GetRecordId() const override { return recordId_; }
    void SetBitField(std::uint8_t flag) override { bitField_ = flag; }
    bool IsBitField() const override { return bitField_ != 0; }
    void SetBitSize(std::uint32_t bits) override { bitSize_ = bits; }
    std::uint32_t GetBitSize() const override { return bitSize_; }
    void SetBitOffset(std::uint32_t bits) override { bitOffset_ = bits; }
    std::uint32_t GetBitOffset() const override { return bitOffset_; }
    void SetParentType(std::uint32_t typeId) override { parentType_ = typeId; }
    std::uint32_t GetParentType() const override { return parentType_; }
    void SetConstValue(std::uint32_t value) override { constValue_ = value; }
    std::uint32_t GetConstValue() const override { return constValue_; }
    void Write(UnitWriter& out) const override;

    // Making this protected like readCommon would shut out callers in CVVariableImpl, since a base
    // class has no access to the protected members of a class derived from it.
    void readMemberWords(const UnitFixedPart& part);

protected:
    std::uint32_t classNumber() const override;
    void writeFixedTail(UnitWriter& out) const override;
    void copyMemberWords(const CVVariable& source);

private:
    std::uint32_t recordId_ = 0;
    std::uint32_t parentType_ = 0;
    std::uint32_t bitSize_ = 0;
    std::uint32_t bitOffset_ = 0;
    std::uint32_t constValue_ = 0;
    std::uint8_t bitField_ = 0;
};

// Deep copies for the on-demand database's resident records: the name in the
// given arena, location steps of their own.
class QEL_EXPORT CVVariableCopy : public CVVariableImpl {
public:
    // A pool apart from the variables pool: releaseLoadedRecordPools empties that one, while
    // resident copies stay until releaseCopyPools. With the inherited operator new the copies
    // would lie in the variables pool and be lost with it.
    QEL_POOLED_RECORD;
    // The arena must outlive the copy, whose name points into it.
    CVVariableCopy(const CVVariable& source, qel::core::CStringArena& arena);
    ~CVVariableCopy() override;

protected:
    std::uint32_t classNumber() const override;
};

// Keeps the member words as well, so it extends CVMemberVariable rather than CVVariableCopy.
class QEL_EXPORT CVMemberVariableCopy : public CVMemberVariable {
public:
    QEL_POOLED_RECORD;
    CVMemberVariableCopy(const CVVariable& source, qel::core::CStringArena& arena);
    ~CVMemberVariableCopy() override;

protected:
    std::uint32_t classNumber() const override;
};
