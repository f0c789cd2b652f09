// The progress dialog of a record reader, which moves in steps of 10 % of the
// text so that long files do not spend their time redrawing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/loaders/load_progress.h"

namespace qel::core::loaders {

class RecordProgress {
public:
    RecordProgress(std::size_t total, std::string_view title, std::string_view message)
        : progress_(total, title, message), total_(total) {}

    // Shows `position`; throws the cancel error (1553) after a press of Cancel.
    void show(std::uint64_t position);
    // Shows `position` when it has reached the next tenth of the text.
    void step(std::size_t position);

private:
    LoadProgress progress_;
    std::size_t total_;
    std::size_t lastStep_ = 0;
};

}  // namespace qel::core::loaders
