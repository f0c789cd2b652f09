#include "core/cppdb/location_target.h"

#include "core/cppdb/in1_location_target.h"

namespace qel::core::cppdb {
namespace {
In1LocationTarget& defaultTarget() {
    static In1LocationTarget target;
    return target;
}

LocationTarget*& installed() {
    static LocationTarget* target = nullptr;
    return target;
}
}  // namespace

LocationTarget::~LocationTarget() = default;

LocationTarget& locationTarget() {
    LocationTarget* target = installed();
    return target ? *target : defaultTarget();
}

ScopedLocationTarget::ScopedLocationTarget(LocationTarget& target) : previous_(installed()) {
    installed() = &target;
}

ScopedLocationTarget::~ScopedLocationTarget() { installed() = previous_; }

}  // namespace qel::core::cppdb
