// What the core library keeps once for the debugging information: the one
// database and the values the load sets beside it (format and cross-tool
// codes, entry point, the on-demand settings for the next database).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/api/cppdb.h"

namespace qel::core::cppdb {

struct DebugInfoModule {
    std::unique_ptr<CCppDB> database;
    std::int32_t formatType = 0;
    std::int32_t crossType = 0;
    std::uint32_t entryPoint = 0;
    std::int32_t haveEntryPoint = 0;
    std::int32_t onDemand = 0;
    std::string onDemandTempDir;
    std::string productName;
    // Counts the databases made: what was kept of one is known to be gone.
    std::uint64_t generation = 0;

    // Creates a fresh database; an earlier one is destroyed first, so that
    // two never share the record pools.
    void init();
    void clear() {
        database.reset();
        ++generation;
    }
    // Why the on-demand database's unit folder or a unit file could not be
    // made (path and reason); empty otherwise.
    std::string storageFailure() const;
};

DebugInfoModule& debugInfoModule();

// The database, or null when none exists.
inline CCppDB* database() { return debugInfoModule().database.get(); }

}  // namespace qel::core::cppdb
