/*
 * Copies, writes and reads back type records. CType keeps plain words plus a TypeMembers block of
 * lists and maps, to which the lookups are forwarded, and points to records it does not own;
 * CVTypeCopy builds on it but clones the records and deletes them. Write lays out a fixed part,
 * then the name, then the lists. Reading follows the same order, FromFixed taking the words and
 * ReadInPlace the rest, so the three have to change together.
 */
#include "core/debuginfo/ctype.h"

#include <memory>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CType, evaluatorTypes)
QEL_DEFINE_POOLED_RECORD(CVTypeCopy, typeCopies)

CType::CType(const CType& other) : CVTypeBase() { *this = other; }

// A getter that returns null leaves the matching list or map empty. Only the containers are
// copied; the records and texts they point to must outlive this value.
CType::CType(const CVType& source) {
    copyWords(source);
    name_ = source.GetName();
    addressClass_ = source.GetAddressClass();
    if (const CVVariableList* m = source.GetMembers()) held_.members = *m;
    if (const CVNameIdMap* f = source.GetMemberFunctions()) held_.functions = *f;
    if (const CVNameIdMap* t = source.GetMemberTypes()) held_.types = *t;
    if (const CVInheritInfoList* b = source.GetBaseClasses()) held_.bases = *b;
}

CType& CType::operator=(const CType& other) {
    // Without this check, clear() below would empty the very lists about to be copied.
    if (&other == this) return *this;
    copyWords(other);
    name_ = other.name_;
    addressClass_ = other.addressClass_;
    held_.clear();
    held_.members = other.held_.members;
    held_.functions = other.held_.functions;
    held_.types = other.held_.types;
    held_.bases = other.held_.bases;
    return *this;
}

CType::~CType() { held_.clear(); }

// Reads through the interface, so any CVType can be the source. Name, address class and lists are
// left to the callers.
void CType::copyWords(const CVType& source) {
    size_ = source.GetSize();
    stride_ = source.GetStride();
    refType_ = source.GetRefType();
    parentType_ = source.GetParentType();
    returnType_ = source.GetReturnType();
    memberClass_ = source.GetMemberClass();
    signed_ = source.IsSigned();
    kind_ = source.GetKind();
}

void CType::AppendMember(CVVariable* member) {
    if (member) held_.members.push_back(member);
}
void CType::AppendBaseClass(CVInheritInfo* base) {
    if (base) held_.bases.push_back(base);
}
void CType::InsertMemberFunction(const char* name, std::uint32_t functionId) {
    // A null name is filed under the shared empty text, so that no key is null.
    held_.functions.emplace(name ? name : sharedEmptyText(), functionId);
}
void CType::InsertMemberType(const char* name, std::uint32_t typeId) {
    held_.types.emplace(name ? name : sharedEmptyText(), typeId);
}
const char* CType::GetEnumName(std::uint32_t value) const { return held_.enumName(kind_, value); }
std::uint32_t CType::FindFirstMemberFunction(const char* name) {
    return held_.findFirstFunction(name);
}
// Takes no name: it goes on from what the search in held_ remembers, so FindFirstMemberFunction
// has to be called first.
std::uint32_t CType::FindNextMemberFunction() { return held_.findNextFunction(); }
CVVariable* CType::FindMember(const char* name) const { return held_.findMember(name); }
std::uint32_t CType::FindMemberFunction(const char* name) const { return held_.findFunction(name); }
std::uint32_t CType::FindMemberType(const char* name) const { return held_.findType(name); }

// Virtual so that the one Write serves derived classes too and still records which class wrote the
// unit.
std::uint32_t CType::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::EvaluatorType);
}

void CType::Write(UnitWriter& out) const {
    out.u32(UnitTag::kEvaluatorType);
    const std::uint32_t start = out.position();
    out.u32(classNumber());
    // Position of the name, counted from after the tag: with the tag at 100, start is 104 and the
    // name lies at 104 plus the fixed size.
    out.u32(start + static_cast<std::uint32_t>(UnitFixedSize::kEvaluatorType));
    out.u32(size_);
    out.u32(stride_);
    out.u32(refType_);
    out.u32(parentType_);
    out.u32(returnType_);
    out.u32(memberClass_);
    out.u8(signed_ ? 1 : 0);
    out.zeros(3);
    out.u32(kind_);
    out.u32(addressClass_);
    // Room for the list and map objects, which have no meaning on disk. With the 44 bytes before
    // it this must add up to kEvaluatorType, or the name word above points to the wrong place.
    out.zeros(UnitFixedSize::kListState + 2 * UnitFixedSize::kMapState + UnitFixedSize::kListState +
              8);
    out.text(name_);
    held_.write(out);
}

bool CType::ReadInPlace(UnitImage& image) {
    held_.clear();
    const char* name = nullptr;
    if (!image.readText(name)) return false;
    name_ = name;
    return held_.read(image);
}

void CType::ReleaseInPlace() { held_.releaseInPlace(); }

// Offsets count from the class number, so size_, the third word written, is at 8. Name and lists
// stay empty until ReadInPlace runs.
CVType* CType::FromFixed(UnitImage& image, const UnitFixedPart& part) {
    auto* t = image.emplace<CType>();
    t->size_ = part.word(8);
    t->stride_ = part.word(12);
    t->refType_ = part.word(16);
    t->parentType_ = part.word(20);
    t->returnType_ = part.word(24);
    t->memberClass_ = part.word(28);
    t->signed_ = part.byte(32) != 0;
    t->kind_ = part.word(36);
    t->addressClass_ = part.word(40);
    return t;
}

CVTypeCopy::CVTypeCopy(const CVType& source, qel::core::CStringArena& arena) {
    SetName(copyNameInto(source.GetName(), arena));
    SetSize(source.GetSize());
    SetStride(source.GetStride());
    SetRefType(source.GetRefType());
    SetParentType(source.GetParentType());
    SetReturnType(source.GetReturnType());
    SetMemberClass(source.GetMemberClass());
    SetSigned(source.IsSigned());
    SetKind(source.GetKind());
    TypeMembers& own = held();
    try {
        if (const CVVariableList* members = source.GetMembers())
            for (const CVVariable* m : *members)
                if (m) own.members.push_back(new CVMemberVariableCopy(*m, arena));
        if (const CVNameIdMap* types = source.GetMemberTypes())
            for (const auto& [name, id] : *types) own.types.emplace(copyNameInto(name, arena), id);
        if (const CVInheritInfoList* bases = source.GetBaseClasses())
            for (const CVInheritInfo* b : *bases)
                if (b) own.bases.push_back(new CVInheritInfoCopy(*b));
    } catch (...) {
        // A constructor that throws never reaches ~CVTypeCopy, and ~CType only clears the lists,
        // so the clones listed so far are deleted here.
        for (CVVariable* m : own.members) delete m;
        for (CVInheritInfo* b : own.bases) delete b;
        own.clear();
        throw;
    }
    SetAddressClass(source.GetAddressClass());
}

// Has to delete before ~CType clears the lists, which would lose the pointers. A record added
// later through AppendMember is deleted here as well.
CVTypeCopy::~CVTypeCopy() {
    TypeMembers& own = held();
    for (CVVariable* m : own.members) delete m;
    for (CVInheritInfo* b : own.bases) delete b;
    own.clear();
}

void CVTypeCopy::AppendBaseClass(CVInheritInfo* base) {
    if (!base) return;
    // The unique_ptr holds the clone in case push_back throws; base is deleted last, so after a
    // throw it still exists.
    auto copy = std::make_unique<CVInheritInfoCopy>(*base);
    held().bases.push_back(copy.get());
    copy.release();
    delete base;
}

std::uint32_t CVTypeCopy::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::TypeCopy);
}
