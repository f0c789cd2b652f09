// The process-wide record pools of the entity classes, one per class, in one
// owning object. Each pool's record size is its class's object size.
#pragma once

#include <cstddef>

#include "core/symbols/fixed_pool.h"

namespace qel::core::debuginfo {

struct EntityPools {
    EntityPools();
    CFixedPool baseTypes;
    CFixedPool modifierTypes;
    CFixedPool derivedTypes;
    CFixedPool classTypes;
    CFixedPool evaluatorTypes;
    CFixedPool typeCopies;
    CFixedPool functions;
    CFixedPool variables;
    CFixedPool memberVariables;
    CFixedPool variableCopies;
    CFixedPool memberVariableCopies;
    CFixedPool inheritInfos;
    CFixedPool inheritInfoCopies;
    CFixedPool locations;
    CFixedPool locationCopies;
    CFixedPool fileScopes;
    CFixedPool localScopes;
};

EntityPools& entityPools();

// One record's storage from the pool; throws std::bad_alloc when no chunk
// can be had or when size is not the pool's record size (a class derived
// without pool of its own).
void* takeRecord(CFixedPool& pool, std::size_t size);

// Empties, without running destructors, the pools whose records belong to a
// loaded program's contents. The database calls it after it has destroyed
// every record through its owner (name tables, scopes), so that nothing
// holding heap memory is dropped unrun.
void releaseLoadedRecordPools();
// The pools a unit being read fills: its records and its local scopes.
// keepChunks keeps their chunks for the next unit of the same load.
void releaseUnitRecordPools(bool keepChunks);
// The same for the resident copies of the on-demand database.
void releaseCopyPools();

}  // namespace qel::core::debuginfo
