/*
 * Stores functions in unit files and rebuilds them inside a loaded image. Write emits a tag, a
 * fixed part, the name and then the parameters; ReadTagged checks and takes the first two and
 * leaves the rest to ReadInPlace. Parameters are held as plain pointers that are never deleted
 * here.
 */
#include "core/debuginfo/cv_function.h"

#include <string>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

QEL_DEFINE_POOLED_RECORD(CVFunctionImpl, functions)

namespace {
// The smallest tagged parameter: tag, fixed part, zero byte, step count.
constexpr std::size_t kMinParameter = 4 + UnitFixedSize::kVariable + 1 + 4;
}

CVFunction::~CVFunction() = default;
CParameter::~CParameter() = default;

CVFunctionImpl::~CVFunctionImpl() = default;

// The name and the parameter records are shared with the source, not cloned; a source without a
// parameter list gives an empty one.
void CVFunctionImpl::Assign(const CVFunction& source) {
    if (&source == this) return;
    name_ = source.GetName();
    low_ = source.GetLowAddr();
    high_ = source.GetHighAddr();
    startScope_ = source.GetStartScope();
    returnType_ = source.GetReturnType();
    classType_ = source.GetClassType();
    accessibility_ = source.GetAccessibility();
    const CVVariableList* parameters = source.GetParameters();
    parameters_ = parameters ? *parameters : CVVariableList{};
    artificial_ = source.IsArtificial();
    external_ = source.IsExternal();
}

void CVFunctionImpl::AppendParameter(CVVariable* parameter) {
    if (parameter) parameters_.push_back(parameter);
}

void CVFunctionImpl::Write(UnitWriter& out) const {
    out.u32(UnitTag::kFunction);
    const std::uint32_t start = out.position();
    out.u32(static_cast<std::uint32_t>(RecordClass::Function));
    out.u32(start + static_cast<std::uint32_t>(UnitFixedSize::kFunction));
    out.u32(low_);
    out.u32(high_);
    out.u32(startScope_);
    out.u32(returnType_);
    out.u32(classType_);
    out.u32(accessibility_);
    // Fills bytes 32 to 43, where the list object would be, so that the two flags land at 44 and
    // 45, where ReadTagged looks for them.
    out.zeros(UnitFixedSize::kListState);
    out.u8(artificial_);
    out.u8(external_);
    out.zeros(2);
    out.text(name_);
    std::uint32_t count = 0;
    // Null entries are skipped below, so they must not be counted: three entries with one null
    // give 2. A higher count would make the reader expect a parameter that is not there.
    for (const CVVariable* p : parameters_) count += p ? 1 : 0;
    out.u32(count);
    for (const CVVariable* p : parameters_)
        if (p) p->Write(out);
}

bool CVFunctionImpl::ReadInPlace(UnitImage& image) {
    parameters_.clear();
    const char* name = nullptr;
    if (!image.readText(name)) return false;
    name_ = name;
    std::uint32_t count = 0;
    // The least size of a parameter goes along with the count, which is read before reserve()
    // relies on it.
    if (!image.readCount(kMinParameter, count)) return false;
    parameters_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVVariable* parameter = CVVariableImpl::ReadTagged(image);
        // On failure the parameters read so far stay in the list; the caller has to discard the
        // function.
        if (!parameter) return false;
        parameters_.push_back(parameter);
    }
    return true;
}

void CVFunctionImpl::ReleaseInPlace() {
    for (CVVariable* p : parameters_)
        if (p) p->ReleaseInPlace();
    // Swapping with an empty list gives up the storage too, which clear() may keep. The records
    // themselves are not deleted.
    CVVariableList().swap(parameters_);
}

CVFunction* CVFunctionImpl::ReadTagged(UnitImage& image) {
    // Taken before the tag is read, so that the message names where the tag starts.
    const std::size_t at = image.position();
    std::uint32_t tag = 0;
    if (!image.readU32(tag)) return nullptr;
    if (tag != UnitTag::kFunction) {
        image.fail("function tag " + std::to_string(tag) + " at offset " + std::to_string(at));
        return nullptr;
    }
    // An empty placeholder that takeFixed fills in.
    UnitFixedPart part(nullptr, 0, 0);
    if (!image.takeFixed(UnitFixedSize::kFunction, static_cast<std::uint32_t>(RecordClass::Function),
                         part))
        return nullptr;
    // Made in the image, so the failure paths below return null without deleting it.
    auto* f = image.emplace<CVFunctionImpl>();
    f->low_ = part.word(8);
    f->high_ = part.word(12);
    f->startScope_ = part.word(16);
    f->returnType_ = part.word(20);
    f->classType_ = part.word(24);
    f->accessibility_ = part.word(28);
    f->artificial_ = part.byte(44);
    f->external_ = part.byte(45);
    if (!image.checkNameWord(part.word(4))) return nullptr;
    return f->ReadInPlace(image) ? f : nullptr;
}
