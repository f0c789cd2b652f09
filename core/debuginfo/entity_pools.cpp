/*
 * Creates the process-wide pools on first use and hands out their storage. The operator new of a
 * pooled class calls takeRecord; storage goes back singly through Free or wholesale through the
 * release functions. These differ in the pools they touch: loaded records, those plus local
 * scopes, or resident copies.
 */
#include "core/debuginfo/entity_pools.h"

#include <array>
#include <new>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_scopes.h"
#include "core/debuginfo/cv_type_records.h"

namespace qel::core::debuginfo {

EntityPools::EntityPools()
    : baseTypes(sizeof(CVBaseType)),
      modifierTypes(sizeof(CVModifierType)),
      derivedTypes(sizeof(CVDerivedType)),
      classTypes(sizeof(CVClassType)),
      evaluatorTypes(sizeof(CType)),
      typeCopies(sizeof(CVTypeCopy)),
      functions(sizeof(CVFunctionImpl)),
      variables(sizeof(CVVariableImpl)),
      memberVariables(sizeof(CVMemberVariable)),
      variableCopies(sizeof(CVVariableCopy)),
      memberVariableCopies(sizeof(CVMemberVariableCopy)),
      inheritInfos(sizeof(CVInheritInfoImpl)),
      inheritInfoCopies(sizeof(CVInheritInfoCopy)),
      locations(sizeof(CVLocationImpl)),
      locationCopies(sizeof(CVLocationCopy)),
      fileScopes(sizeof(CVFileScopeImpl)),
      localScopes(sizeof(CVLocalScopeImpl)) {}

EntityPools& entityPools() {
    static EntityPools pools;
    return pools;
}

void* takeRecord(CFixedPool& pool, std::size_t size) {
    // Catches a derived class that inherits operator new and has outgrown the pool: 64 bytes asked
    // of a 48-byte pool throws instead of overrunning the next record.
    if (size > pool.recordSize()) throw std::bad_alloc();
    void* record = pool.Alloc();
    if (!record) throw std::bad_alloc();
    return record;
}

namespace {
// File scopes, local scopes and the copy pools are left out, so emptying these leaves resident
// copies in place.
auto loadedRecordPools() {
    EntityPools& p = entityPools();
    return std::array{&p.baseTypes, &p.modifierTypes, &p.derivedTypes, &p.classTypes,
                      &p.evaluatorTypes, &p.functions, &p.variables, &p.memberVariables,
                      &p.inheritInfos, &p.locations};
}
}  // namespace

void releaseLoadedRecordPools() {
    for (CFixedPool* pool : loadedRecordPools()) pool->releaseAll();
}

void releaseUnitRecordPools(bool keepChunks) {
    for (CFixedPool* pool : loadedRecordPools()) keepChunks ? pool->recycleAll() : pool->releaseAll();
    // Handled apart from the shared list because releaseLoadedRecordPools, which uses that list
    // too, leaves local scopes alone.
    CFixedPool& scopes = entityPools().localScopes;
    keepChunks ? scopes.recycleAll() : scopes.releaseAll();
}

void releaseCopyPools() {
    EntityPools& p = entityPools();
    for (CFixedPool* pool : {&p.typeCopies, &p.variableCopies, &p.memberVariableCopies})
        pool->releaseAll();
}

}  // namespace qel::core::debuginfo
