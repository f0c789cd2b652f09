#include "core/cppdb/debug_info_module.h"

#include <new>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/debuginfo/entity_pools.h"

namespace qel::core::cppdb {

DebugInfoModule& debugInfoModule() {
    // The database releases the record pools when it goes, also at exit: the
    // pools must be made first so that they are destroyed after it.
    static bool poolsFirst = (debuginfo::entityPools(), true);
    (void)poolsFirst;
    static DebugInfoModule module;
    return module;
}

void DebugInfoModule::init() {
    database.reset();
    haveEntryPoint = 0;
    // The on-demand database is another branch's work; until it lands the
    // in-memory one serves both settings.
    try {
        database = std::make_unique<CCppDBInMemory>();
    } catch (const std::bad_alloc&) {
        database.reset();
    }
}

}  // namespace qel::core::cppdb
