// The progress dialog with a Cancel button that long reads and the download
// show. Update() is where a reader learns that the person cancelled.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/ui_services.h"

namespace qel::core::loaders {

class LoadProgress {
public:
    // `total` is the amount that means 100 %. Opening clears the cancel
    // state, unless a load owns it (a cancel taken in an earlier phase of
    // the load stands).
    LoadProgress(std::uint64_t total, std::string_view title, std::string_view message);
    ~LoadProgress();

    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // Shows the percentage of `position`, serving pending messages first so
    // that a press of Cancel is seen. False after a cancel, with the current
    // error set to 1553 (16203 when a STOP was taken).
    bool Update(std::uint64_t position);

    static int percentOf(std::uint64_t position, std::uint64_t total);

private:
    std::uint64_t total_;
    std::unique_ptr<ui::ProgressDialog> dialog_;
};

}  // namespace qel::core::loaders
