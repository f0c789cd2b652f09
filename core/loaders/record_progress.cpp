/*
 * Passes a position to the dialog only when it enters a new tenth, and turns a refused update into
 * the cancel error.
 */
#include "core/loaders/record_progress.h"

#include "core/loaders/load_error.h"

namespace qel::core::loaders {

void RecordProgress::show(std::uint64_t position) {
    if (!progress_.Update(position)) throw CLoadError(load_errors::kCancelled);
}

void RecordProgress::step(std::size_t position) {
    if (total_ == 0) return;
    // Of 250 bytes, position 60 gives step 2; position 70 gives 2 again and shows nothing.
    const std::size_t s = position * 10 / total_;
    if (s <= lastStep_) return;
    lastStep_ = s;
    show(position);
}

}  // namespace qel::core::loaders
