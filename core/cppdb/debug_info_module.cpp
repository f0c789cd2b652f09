#include "core/cppdb/debug_info_module.h"

#include <new>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/cppdb/cppdb_on_demand.h"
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
    ++generation;
    haveEntryPoint = 0;
    try {
        if (onDemand)
            database = std::make_unique<CCppDBOnDemand>(onDemandTempDir.c_str(), productName.c_str());
        else
            database = std::make_unique<CCppDBInMemory>();
    } catch (const std::bad_alloc&) {
        database.reset();
    }
}

}  // namespace qel::core::cppdb

namespace qel::core::cppdb {

std::string DebugInfoModule::storageFailure() const {
    const auto* onDemand = dynamic_cast<const CCppDBOnDemand*>(database.get());
    return onDemand ? onDemand->storageFailure() : std::string();
}

}  // namespace qel::core::cppdb
