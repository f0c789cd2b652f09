/*
 * Copies variable records and moves them to and from a unit image. Plain copies share the source's
 * name pointer, while the arena copies duplicate name and steps. Writing runs through writeCommon,
 * which lets a derived record supply its class number and extra fixed words; ReadTagged undoes
 * this by choosing a record from the tag, filling the fixed words and then reading name and
 * location. Writer order and reader offsets describe one layout and must change together.
 */
#include "core/debuginfo/cv_variable.h"

#include <array>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/name_map.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CVVariableImpl, variables)
QEL_DEFINE_POOLED_RECORD(CVMemberVariable, memberVariables)
QEL_DEFINE_POOLED_RECORD(CVVariableCopy, variableCopies)
QEL_DEFINE_POOLED_RECORD(CVMemberVariableCopy, memberVariableCopies)

CVVariable::~CVVariable() = default;

CVVariableImpl::CVVariableImpl(const CVVariable& source) { Assign(source); }

// Neither the name nor the steps belong to the record.
CVVariableImpl::~CVVariableImpl() = default;

void CVVariableImpl::Assign(const CVVariable& source) {
    // Assigning a record to itself leaves it untouched.
    if (&source == this) return;
    name_ = source.GetName();
    type_ = source.GetType();
    reserved_ = source.GetReserved();
    accessibility_ = source.GetAccessibility();
    const CVLocationList* steps = source.GetLocation();
    // A source without a step list clears the old steps here instead of leaving them behind. The
    // list is copied, but the name above is a shared pointer.
    location_ = steps ? *steps : CVLocationList{};
    artificial_ = source.IsArtificial();
    external_ = source.IsExternal();
}

std::uint32_t CVVariableImpl::classNumber() const { return recordClassWord(RecordClass::Variable); }

void CVVariableImpl::Write(UnitWriter& out) const {
    writeCommon(out, UnitTag::kVariable, UnitFixedSize::kVariable);
}

void CVVariableImpl::writeCommon(UnitWriter& out, std::uint32_t tag, std::size_t fixedSize) const {
    out.u32(tag);
    const std::uint32_t start = out.position();
    // A virtual call, so an arena copy can write its own class number under the same tag as the
    // plain record.
    out.u32(classNumber());
    out.u32(start + static_cast<std::uint32_t>(fixedSize));  // where the name text follows
    out.u32(type_);
    out.u32(reserved_);
    out.u32(accessibility_);
    // Stands in for the location list, whose steps are written after the name. The reader's
    // offsets show the space: accessibility ends at 20 and the first flag is at 32, so it takes 12
    // bytes.
    out.zeros(UnitFixedSize::kListState);
    out.u8(artificial_);
    out.u8(external_);
    out.zeros(2);
    // Derived fixed words have to go here, between the padded flags and the name. Without them the
    // fixed part is 36 bytes, so a class word at 204 puts the name at 240.
    writeFixedTail(out);
    out.text(name_);
    writeLocationList(location_, out);
}

void CVVariableImpl::readCommon(const UnitFixedPart& part) {
    type_ = part.word(8);
    reserved_ = part.word(12);
    accessibility_ = part.word(16);
    artificial_ = part.byte(32);
    external_ = part.byte(33);
}

bool CVVariableImpl::ReadInPlace(UnitImage& image) {
    // Dropped first, so that a failed name read does not leave steps from earlier contents.
    location_.clear();
    const char* name = nullptr;
    if (!image.readText(name)) return false;
    name_ = name;
    return readLocationList(image, location_);
}

// Swapping with a fresh list leaves location_ empty, so destroying the record later finds no steps
// in it.
void CVVariableImpl::ReleaseInPlace() { CVLocationList().swap(location_); }

CVVariable* CVVariableImpl::ReadTagged(UnitImage& image) {
    // Each tag accepts two class numbers, plain and arena copy. Both are rebuilt as the plain
    // class, since the distinction does not matter once the data lies in the image.
    static constexpr std::array<std::uint32_t, 2> kPlain{recordClassWord(RecordClass::Variable),
                                                         recordClassWord(RecordClass::VariableCopy)};
    static constexpr std::array<std::uint32_t, 2> kMember{recordClassWord(RecordClass::MemberVariable),
                                                          recordClassWord(RecordClass::MemberVariableCopy)};
    // Noted before the tag is read, so that the failure message gives the offset of the tag
    // itself.
    const std::size_t at = image.position();
    std::uint32_t tag = 0;
    if (!image.readU32(tag)) return nullptr;
    // An empty part for takeFixed to fill; it is not read before one of the branches has
    // succeeded.
    UnitFixedPart part(nullptr, 0, 0);
    CVVariableImpl* record = nullptr;
    if (tag == UnitTag::kVariable) {
        if (!image.takeFixed(UnitFixedSize::kVariable, kPlain, part)) return nullptr;
        record = image.emplace<CVVariableImpl>();
    } else if (tag == UnitTag::kMemberVariable) {
        if (!image.takeFixed(UnitFixedSize::kMemberVariable, kMember, part)) return nullptr;
        auto* member = image.emplace<CVMemberVariable>();
        // Done while the pointer still has its member type; record, used from here on, knows only
        // the common words.
        member->readMemberWords(part);
        record = member;
    } else {
        image.fail("variable tag " + std::to_string(tag) + " at offset " + std::to_string(at));
        return nullptr;
    }
    record->readCommon(part);
    // Checks the stored name position before the text is read there. A mismatch gives null even
    // though the record has already been created in the image.
    if (!image.checkNameWord(part.word(4))) return nullptr;
    return record->ReadInPlace(image) ? record : nullptr;
}

CVMemberVariable::CVMemberVariable(const CVVariable& source) : CVVariableImpl(source) {
    // The base constructor copies the common fields only, so the member words need this second
    // step.
    copyMemberWords(source);
}

CVMemberVariable::~CVMemberVariable() = default;

void CVMemberVariable::copyMemberWords(const CVVariable& source) {
    recordId_ = source.GetRecordId();
    parentType_ = source.GetParentType();
    bitSize_ = source.GetBitSize();
    bitOffset_ = source.GetBitOffset();
    constValue_ = source.GetConstValue();
    bitField_ = source.IsBitField();
}

std::uint32_t CVMemberVariable::classNumber() const { return recordClassWord(RecordClass::MemberVariable); }

void CVMemberVariable::Write(UnitWriter& out) const {
    writeCommon(out, UnitTag::kMemberVariable, UnitFixedSize::kMemberVariable);
}

void CVMemberVariable::writeFixedTail(UnitWriter& out) const {
    // Starts at offset 36, right after the flags and their padding. Five words and the flag reach
    // 57, and three zeros round the fixed part up to 60 bytes, matching the offsets in
    // readMemberWords.
    out.u32(recordId_);
    out.u32(parentType_);
    out.u32(bitSize_);
    out.u32(bitOffset_);
    out.u32(constValue_);
    out.u8(bitField_);
    out.zeros(3);
}

void CVMemberVariable::readMemberWords(const UnitFixedPart& part) {
    recordId_ = part.word(36);
    parentType_ = part.word(40);
    bitSize_ = part.word(44);
    bitOffset_ = part.word(48);
    constValue_ = part.word(52);
    bitField_ = part.byte(56);
}

namespace {
void deepCopy(CVVariableImpl& copy, const CVVariable& source, qel::core::CStringArena& arena) {
    // Puts the text in the arena, so the copy does not depend on the source's name but must not
    // outlive the arena.
    copy.SetName(copyNameInto(source.GetName(), arena));
    copy.SetType(source.GetType());
    copy.SetReserved(source.GetReserved());
    copy.SetAccessibility(source.GetAccessibility());
    if (const CVLocationList* steps = source.GetLocation())
        copyLocationSteps(*steps, *copy.GetLocation());
    copy.SetArtificialFlag(source.IsArtificial());
    copy.SetExternalFlag(source.IsExternal());
}
}  // namespace

// Starts from the default base constructor; the one taking a source would first share the name
// pointer that deepCopy is meant to replace.
CVVariableCopy::CVVariableCopy(const CVVariable& source, qel::core::CStringArena& arena) {
    deepCopy(*this, source, arena);
}

CVVariableCopy::~CVVariableCopy() = default;

std::uint32_t CVVariableCopy::classNumber() const { return recordClassWord(RecordClass::VariableCopy); }

CVMemberVariableCopy::CVMemberVariableCopy(const CVVariable& source,
                                           qel::core::CStringArena& arena) {
    deepCopy(*this, source, arena);
    // deepCopy handles the common fields alone; without this call parent type, bit position and
    // constant would keep their initial values.
    copyMemberWords(source);
}

CVMemberVariableCopy::~CVMemberVariableCopy() = default;

std::uint32_t CVMemberVariableCopy::classNumber() const {
    return recordClassWord(RecordClass::MemberVariableCopy);
}
