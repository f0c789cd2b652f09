/*
 * Validates an upload's range and raises the error for the first rule it breaks.
 */
#include "core/loaders/upload_range.h"

#include "core/loaders/address_space.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {

bool checkUploadRange(const UploadRange& range) {
    if (range.start > range.end) {
        errorState().raise(upload_errors::kStartAfterEnd);
        return false;
    }
    // Testing end is enough, since start is not above it here.
    if (range.end > kTopAddress) {
        errorState().raise(upload_errors::kAddressOutOfRange, range.end);
        return false;
    }
    return true;
}

}  // namespace qel::core::loaders
