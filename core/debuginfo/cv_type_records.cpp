/*
 * Writes type records to a unit and rebuilds them from its image. A record is a tag, a fixed part
 * that begins with the class and name words, then the name text and, for class types, the held
 * members and maps. Reading goes in two steps: FromFixed creates the record and fills its plain
 * words, then ReadInPlace takes the name and what follows it. The word order in each Write must
 * match the byte offsets in its FromFixed, so the two have to change together.
 */
#include "core/debuginfo/cv_type_records.h"

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CVBaseType, baseTypes)
QEL_DEFINE_POOLED_RECORD(CVModifierType, modifierTypes)
QEL_DEFINE_POOLED_RECORD(CVDerivedType, derivedTypes)
QEL_DEFINE_POOLED_RECORD(CVClassType, classTypes)

namespace {

// Tag, class word and name word: the name text follows the fixed part.
void writeHead(UnitWriter& out, std::uint32_t tag, RecordClass c, std::size_t fixedSize) {
    out.u32(tag);
    // Taken after the tag, because the fixed part is counted from the class word. With the tag at
    // 100, start is 104, and a fixed part of 20 bytes puts the name text at 124.
    const std::uint32_t start = out.position();
    out.u32(recordClassWord(c));
    out.u32(start + static_cast<std::uint32_t>(fixedSize));
}

bool readName(UnitImage& image, const char*& name) {
    // Read into a local first, so a failed read leaves the record's name pointer as it was.
    const char* text = nullptr;
    if (!image.readText(text)) return false;
    name = text;
    return true;
}
}  // namespace

// A pure interface still needs a destructor body, since the destructors of derived records call
// it.
CVType::~CVType() = default;
CVTypeBase::~CVTypeBase() = default;

// ---- basic types ----
CVBaseType::~CVBaseType() = default;

void CVBaseType::Write(UnitWriter& out) const {
    writeHead(out, UnitTag::kBaseType, RecordClass::BaseType, UnitFixedSize::kBaseType);
    out.u32(size_);
    out.u32(kind_);
    out.u8(signed_ ? 1 : 0);
    // Pads the flag byte to a whole word: two head words, size, kind, then 1 + 3 bytes make 20,
    // where the name begins.
    out.zeros(3);
    out.text(name_);
}

bool CVBaseType::ReadInPlace(UnitImage& image) { return readName(image, name_); }

CVType* CVBaseType::FromFixed(UnitImage& image, const UnitFixedPart& part) {
    auto* t = image.emplace<CVBaseType>();
    // The offsets count from the class word, so 0 and 4 are the head and the record's own words
    // start at 8. The name stays null until ReadInPlace.
    t->size_ = part.word(8);
    t->kind_ = part.word(12);
    // A nonzero byte of whatever value reads as true.
    t->signed_ = part.byte(16) != 0;
    return t;
}

// ---- modifiers ----
CVModifierType::~CVModifierType() = default;

void CVModifierType::Write(UnitWriter& out) const {
    writeHead(out, UnitTag::kModifierType, RecordClass::ModifierType, UnitFixedSize::kModifierType);
    out.u32(size_);
    out.u32(refType_);
    out.u32(parentType_);
    out.u32(kind_);
    out.u32(addressClass_);
    out.text(name_);
}

bool CVModifierType::ReadInPlace(UnitImage& image) { return readName(image, name_); }

CVType* CVModifierType::FromFixed(UnitImage& image, const UnitFixedPart& part) {
    auto* t = image.emplace<CVModifierType>();
    t->size_ = part.word(8);
    t->refType_ = part.word(12);
    t->parentType_ = part.word(16);
    t->kind_ = part.word(20);
    t->addressClass_ = part.word(24);
    return t;
}

// ---- derived types ----
CVDerivedType::~CVDerivedType() = default;

void CVDerivedType::Assign(const CVType& source) {
    if (&source == this) return;
    // The pointer is shared, not the text copied, so the source's name must outlive this record
    // too. Properties the source does not store arrive as its neutral answers, such as 0 for the
    // stride of a basic type.
    name_ = source.GetName();
    size_ = source.GetSize();
    stride_ = source.GetStride();
    refType_ = source.GetRefType();
    parentType_ = source.GetParentType();
    memberClass_ = source.GetMemberClass();
    returnType_ = source.GetReturnType();
    kind_ = source.GetKind();
    addressClass_ = source.GetAddressClass();
}

void CVDerivedType::Write(UnitWriter& out) const {
    writeHead(out, UnitTag::kDerivedType, RecordClass::DerivedType, UnitFixedSize::kDerivedType);
    out.u32(size_);
    out.u32(stride_);
    out.u32(refType_);
    out.u32(parentType_);
    out.u32(returnType_);
    out.u32(memberClass_);
    out.u32(kind_);
    out.u32(addressClass_);
    out.text(name_);
}

bool CVDerivedType::ReadInPlace(UnitImage& image) { return readName(image, name_); }

CVType* CVDerivedType::FromFixed(UnitImage& image, const UnitFixedPart& part) {
    auto* t = image.emplace<CVDerivedType>();
    t->size_ = part.word(8);
    t->stride_ = part.word(12);
    t->refType_ = part.word(16);
    t->parentType_ = part.word(20);
    t->returnType_ = part.word(24);
    t->memberClass_ = part.word(28);
    t->kind_ = part.word(32);
    t->addressClass_ = part.word(36);
    return t;
}

// ---- class types ----
CVClassType::~CVClassType() {
    // Base-class records are deleted one by one before the list is cleared; members are left alone
    // because they are not owned here.
    for (CVInheritInfo* base : held_.bases) delete base;
    held_.clear();
}

void CVClassType::AppendMember(CVVariable* member) {
    if (member) held_.members.push_back(member);
}

void CVClassType::AppendBaseClass(CVInheritInfo* base) {
    if (base) held_.bases.push_back(base);
}

void CVClassType::InsertMemberFunction(const char* name, std::uint32_t functionId) {
    // A null name is stored as the shared empty text, so the map does not receive a null key.
    held_.functions.emplace(name ? name : sharedEmptyText(), functionId);
}

void CVClassType::InsertMemberType(const char* name, std::uint32_t typeId) {
    held_.types.emplace(name ? name : sharedEmptyText(), typeId);
}

const char* CVClassType::GetEnumName(std::uint32_t value) const {
    // The kind goes along with the value, so set it before asking for enumerator names.
    return held_.enumName(kind_, value);
}
std::uint32_t CVClassType::FindFirstMemberFunction(const char* name) {
    return held_.findFirstFunction(name);
}
std::uint32_t CVClassType::FindNextMemberFunction() { return held_.findNextFunction(); }
CVVariable* CVClassType::FindMember(const char* name) const { return held_.findMember(name); }
std::uint32_t CVClassType::FindMemberFunction(const char* name) const {
    return held_.findFunction(name);
}
std::uint32_t CVClassType::FindMemberType(const char* name) const { return held_.findType(name); }

void CVClassType::Write(UnitWriter& out) const {
    writeHead(out, UnitTag::kClassType, RecordClass::ClassType, UnitFixedSize::kClassType);
    out.u32(size_);
    out.u32(parentType_);
    out.u32(kind_);
    // Holds the place of the lists and maps so that the fixed part has its full length. Their
    // contents come after the name, through held_.write, and FromFixed does not look at these
    // bytes.
    out.zeros(UnitFixedSize::kListState + 2 * UnitFixedSize::kMapState + UnitFixedSize::kListState +
              8);
    out.text(name_);
    held_.write(out);
}

bool CVClassType::ReadInPlace(UnitImage& image) {
    // Starts from empty lists, so entries read from the image are not added to old ones.
    held_.clear();
    // The name must be taken first, as Write puts it ahead of the held contents; if it fails, the
    // rest is not attempted.
    return readName(image, name_) && held_.read(image);
}

void CVClassType::ReleaseInPlace() { held_.releaseInPlace(); }

CVType* CVClassType::FromFixed(UnitImage& image, const UnitFixedPart& part) {
    auto* t = image.emplace<CVClassType>();
    t->size_ = part.word(8);
    t->parentType_ = part.word(12);
    t->kind_ = part.word(16);
    return t;
}
