/*
 * Writes a scope tree to a unit file and rebuilds it from one, both by recursion. Writer and
 * reader must keep the same order: five fixed words, the frame-base steps, the scope's own data,
 * then a block count and the blocks. A failure at any depth returns null up through every caller.
 */
#include "core/cppdb/local_scope_record.h"

#include <string>

#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
constexpr std::uint32_t kScopeClass = static_cast<std::uint32_t>(RecordClass::LocalScope);
}  // namespace

void writeLocalScopeRecord(const CVLocalScope& scope, UnitWriter& out) {
    out.u32(kScopeClass);
    out.u32(scope.GetLow());
    out.u32(scope.GetHigh());
    out.u32(scope.GetUnitId());
    out.u32(static_cast<std::uint32_t>(scope.GetOffsetFromPrevFBpos()));
    writeLocationList(*scope.GetFrameBase(), out);
    scope.Write(out);
    const CVLocalScopeList& blocks = *scope.GetSubScopes();
    out.u32(static_cast<std::uint32_t>(blocks.size()));
    for (const CVLocalScope* block : blocks) writeLocalScopeRecord(*block, out);
}

CVLocalScope* readLocalScopeRecord(UnitImage& image, CVLocalScope* parent, std::uint32_t unitId,
                                   std::uint32_t depth) {
    // Checked before anything is read, so damaged input cannot exhaust the call stack; with the
    // limit at 1024, depths 0 to 1023 are accepted.
    if (depth >= kMaxScopeNesting) {
        image.fail("scopes nested deeper than " + std::to_string(kMaxScopeNesting) +
                   " at offset " + std::to_string(image.position()));
        return nullptr;
    }
    UnitFixedPart part(nullptr, 0, 0);
    if (!image.takeFixed(UnitFixedSize::kLocalScope, kScopeClass, part)) return nullptr;
    // Offsets count the class word: class at 0, low at 4, high at 8, unit id at 12, frame-base
    // offset at 16.
    if (part.word(12) != unitId) {
        image.fail("scope of unit " + std::to_string(part.word(12)) + " at offset " +
                   std::to_string(part.offset()));
        return nullptr;
    }
    auto* scope = image.emplace<CVLocalScopeImpl>(part.word(4), part.word(8), unitId);
    scope->SetOffsetFromPrevFBpos(static_cast<std::int32_t>(part.word(16)));
    if (!readLocationList(image, *scope->GetFrameBase())) return nullptr;
    if (!scope->ReadInPlace(image, parent)) return nullptr;
    std::uint32_t count = 0;
    if (!image.readCount(kMinLocalScopeRecord, count)) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        CVLocalScope* block = readLocalScopeRecord(image, scope, unitId, depth + 1);
        if (!block) return nullptr;
        // Linked only once the block has been read whole, its own blocks included.
        scope->AddSubScope(block);
    }
    return scope;
}
