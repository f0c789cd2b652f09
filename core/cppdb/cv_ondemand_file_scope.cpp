/*
 * Carries one unit between memory and its saved record. Write puts down the fixed words, the name,
 * the source names, both name tables and the local scopes. ReadUnit checks the fixed words and the
 * name, and ReadInPlace reads the rest in the same order, so writer and readers must change
 * together. A unit built by the writers owns its local scopes, while one read back lives in the
 * image with all it holds; inImage_ tells them apart on destruction.
 */
#include "core/cppdb/cv_ondemand_file_scope.h"

#include <new>
#include <string>

#include "core/cppdb/local_scope_record.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
constexpr std::uint32_t kUnitClass = static_cast<std::uint32_t>(RecordClass::UnitScope);
}  // namespace

void* CVOnDemandFileScope::operator new(std::size_t size) { return ::operator new(size); }
void CVOnDemandFileScope::operator delete(void* scope) noexcept { ::operator delete(scope); }

CVOnDemandFileScope::CVOnDemandFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                                         std::uint32_t unitId)
    : CVFileScopeImpl(name, low, high), unitId_(unitId) {}

CVOnDemandFileScope::~CVOnDemandFileScope() {
    DeleteGlobalVariables();
    // Scopes of an image are bytes of that image, not ours.
    if (!inImage_)
        for (CVLocalScope* scope : localScopes_) delete scope;
    localScopes_.clear();
    // The name table's own destructor then destroys the records it holds.
}

CVLocalScope* CVOnDemandFileScope::FindScope(std::uint32_t address) {
    for (CVLocalScope* scope : localScopes_)
        if (CVLocalScope* found = scope->FindScope(address)) return found;
    return nullptr;
}

bool CVOnDemandFileScope::AddGlobalVariable(std::uint32_t id, CVVariable* variable) {
    return variable && globals_.emplace(id, variable).second;
}

void CVOnDemandFileScope::DeleteGlobalVariables() {
    // The map owns its variables. Whoever takes one over must remove its entry first, or it is
    // deleted here as well.
    for (auto& [id, variable] : globals_) delete variable;
    globals_.clear();
}

void CVOnDemandFileScope::Write(UnitWriter& out) const {
    const std::uint32_t start = out.position();
    out.u32(kUnitClass);
    out.u32(unitId_);
    out.u32(GetLow());
    out.u32(GetHigh());
    // This word holds the position of the name, right after the fixed block. The block is five
    // words of 4 bytes, so kUnitScope has to stay 20: a record starting at 100 stores 120.
    out.u32(start + static_cast<std::uint32_t>(UnitFixedSize::kUnitScope));
    out.text(GetName());
    auto* self = const_cast<CVOnDemandFileScope*>(this);  // the source cursor moves
    std::uint32_t sources = 0;
    // The list is walked twice because the reader needs the count before the names. Both walks
    // move the unit's own cursor, so a source listing under way loses its place.
    for (const char* n = self->FirstSrcName(); n; n = self->NextSrcName()) ++sources;
    out.u32(sources);
    for (const char* n = self->FirstSrcName(); n; n = self->NextSrcName()) out.text(n);
    CVNameTableImpl::Write(out);
    CVScopeNameTableImpl::Write(out);
    out.u32(static_cast<std::uint32_t>(localScopes_.size()));
    for (const CVLocalScope* scope : localScopes_) writeLocalScopeRecord(*scope, out);
}

CVOnDemandFileScope* CVOnDemandFileScope::ReadUnit(UnitImage& image,
                                                   std::uint32_t expectedUnitId) {
    UnitFixedPart part(nullptr, 0, 0);
    if (!image.takeFixed(UnitFixedSize::kUnitScope, kUnitClass, part)) return nullptr;
    // The arguments of word are byte offsets in the order of Write: 4 is the unit id, 8 the low
    // address, 12 the high address and 16 the name position.
    if (part.word(4) != expectedUnitId) {
        image.fail("unit file of unit " + std::to_string(part.word(4)) + " where unit " +
                   std::to_string(expectedUnitId) + " was expected");
        return nullptr;
    }
    if (!image.checkNameWord(part.word(16))) return nullptr;
    const char* name = nullptr;
    if (!image.readText(name)) return nullptr;
    // The unit is built in the image's storage, so the failing returns below leave it to the image
    // and do not delete it.
    auto* unit = image.emplace<CVOnDemandFileScope>(name, part.word(8), part.word(12),
                                                    expectedUnitId);
    if (!unit->ReadInPlace(image)) return nullptr;
    // Leftover bytes mean that the record and this reader disagree, so the unit is refused even
    // though every part could be read.
    if (!image.atEnd()) {
        image.fail("bytes after the unit record at offset " + std::to_string(image.position()));
        return nullptr;
    }
    return unit;
}

bool CVOnDemandFileScope::ReadInPlace(UnitImage& image) {
    // Set before anything is read, so that a unit abandoned halfway does not delete scopes that
    // are part of the image.
    inImage_ = true;
    std::uint32_t sources = 0;
    if (!image.readCount(1, sources)) return false;
    for (std::uint32_t i = 0; i < sources; ++i) {
        const char* source = nullptr;
        if (!image.readText(source)) return false;
        AddSrcName(source);
    }
    if (!CVNameTableImpl::ReadInPlace(image) || !CVScopeNameTableImpl::ReadInPlace(image))
        return false;
    std::uint32_t count = 0;
    // readCount gets the least size of a scope record and must succeed before reserve, so a count
    // it refuses allocates nothing.
    if (!image.readCount(kMinLocalScopeRecord, count)) return false;
    localScopes_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVLocalScope* scope = readLocalScopeRecord(image, nullptr, unitId_, 0);
        if (!scope) return false;
        localScopes_.push_back(scope);
    }
    return true;
}

void CVOnDemandFileScope::ReleaseInPlace() {
    // The global variables of an image unit are none: they are not written.
    globals_.clear();
    // The scopes release what they hold while the list still reaches them. The swap below then
    // frees the list's heap buffer, which clear would keep.
    for (CVLocalScope* scope : localScopes_) scope->ReleaseInPlace();
    std::vector<CVLocalScope*>().swap(localScopes_);
    CVNameTableImpl::ReleaseInPlace();
    CVScopeNameTableImpl::ReleaseInPlace();
}

// Each of the two base tables has its own Clear, so the override has to call both. Local scopes
// and globals are not touched.
void CVOnDemandFileScope::Clear() {
    CVNameTableImpl::Clear();
    CVScopeNameTableImpl::Clear();
}
