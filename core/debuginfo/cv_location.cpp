/*
 * Stores location steps as five 32-bit words each, and whole locations as a count followed by that
 * many steps. Writing and reading must agree on the word order and on the count, because steps
 * carry no tag that would mark the end of a list. Copies differ from plain steps only in their
 * class number; ReadStep accepts both and builds plain steps.
 */
#include "core/debuginfo/cv_location.h"

#include <array>
#include <typeinfo>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CVLocationImpl, locations)
QEL_DEFINE_POOLED_RECORD(CVLocationCopy, locationCopies)

CVLocation::~CVLocation() = default;

CVLocationImpl::CVLocationImpl(const CVLocation& source)
    : op_(source.GetOp()),
      operand1_(source.GetOperand1()),
      operand2_(source.GetOperand2()),
      count_(source.GetOperandCount()) {}

CVLocationImpl::~CVLocationImpl() = default;

std::uint32_t CVLocationImpl::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::Location);
}

void CVLocationImpl::WriteStep(const CVLocation& step, UnitWriter& out) {
    // Nearly every step a load writes is a plain one: its class is known
    // without the search a cast makes through the class tree.
    const CVLocationImpl* impl = typeid(step) == typeid(CVLocationImpl)
                                     ? static_cast<const CVLocationImpl*>(&step)
                                     : dynamic_cast<const CVLocationImpl*>(&step);
    // A step that is no CVLocationImpl has no class number to ask for and is written as a plain
    // one, through the public getters.
    out.u32(impl ? impl->classNumber() : static_cast<std::uint32_t>(RecordClass::Location));
    out.u32(step.GetOp());
    out.u32(step.GetOperand1());
    out.u32(step.GetOperand2());
    out.u32(step.GetOperandCount());
}

CVLocation* CVLocationImpl::ReadStep(UnitImage& image) {
    static constexpr std::array<std::uint32_t, 2> kClasses{
        static_cast<std::uint32_t>(RecordClass::Location),
        static_cast<std::uint32_t>(RecordClass::LocationCopy)};
    UnitFixedPart part(nullptr, 0, 0);
    if (!image.takeFixed(UnitFixedSize::kLocation, kClasses, part)) return nullptr;
    CVLocationImpl* step = image.emplace<CVLocationImpl>();
    // Offsets mirror WriteStep: class number at 0, then the operation, both operands and the
    // operand count.
    step->op_ = part.word(4);
    step->operand1_ = part.word(8);
    step->operand2_ = part.word(12);
    step->count_ = part.word(16);
    return step;
}

CVLocationCopy::CVLocationCopy(const CVLocation& source) : CVLocationImpl(source) {}

CVLocationCopy::~CVLocationCopy() = default;

std::uint32_t CVLocationCopy::classNumber() const {
    return static_cast<std::uint32_t>(RecordClass::LocationCopy);
}

std::optional<LocationValue> locationValue(const CVLocationList* steps) {
    // A null list, an empty one, a null step or a second step all give no value, so the caller
    // need not check first.
    if (!steps || steps->size() != 1 || !(*steps)[0] || (*steps)[0]->GetOp() != kLocationValue) return std::nullopt;
    // Operands 5 and 1 give low 5 and high 1, which is the 64-bit number 4294967301.
    return LocationValue{(*steps)[0]->GetOperand1(), (*steps)[0]->GetOperand2()};
}

void copyLocationSteps(const CVLocationList& source, CVLocationList& target) {
    target.reserve(target.size() + source.size());
    // Null steps are dropped, so target may grow by less than source's size. Steps already in
    // target stay in front.
    for (const CVLocation* step : source)
        if (step) target.push_back(new CVLocationCopy(*step));
}

void writeLocationList(const CVLocationList& steps, UnitWriter& out) {
    std::uint32_t count = 0;
    // Counts only the steps the second loop writes: a list of three with one null is written as 2
    // and two steps. Counting the null would make the reader take the following bytes for a step.
    for (const CVLocation* step : steps) count += step ? 1 : 0;
    out.u32(count);
    for (const CVLocation* step : steps)
        if (step) CVLocationImpl::WriteStep(*step, out);
}

bool readLocationList(UnitImage& image, CVLocationList& steps) {
    steps.clear();
    std::uint32_t count = 0;
    if (!image.readCount(UnitFixedSize::kLocation, count)) return false;
    steps.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVLocation* step = CVLocationImpl::ReadStep(image);
        // Steps read so far stay in the list on failure; the caller has to discard them or the
        // record that holds them.
        if (!step) return false;
        steps.push_back(step);
    }
    return true;
}
