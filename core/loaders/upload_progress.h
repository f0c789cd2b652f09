// The progress dialog of a memory upload: "Wait..." and a percentage, with
// a Cancel button that sets the load-cancel flag.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ui_services.h"
#include "platform/window/target_turn.h"

namespace qel::core::loaders {

class UploadProgress {
public:
    // Opening clears the load-cancel flag.
    explicit UploadProgress(std::string_view title);

    UploadProgress(const UploadProgress&) = delete;
    UploadProgress& operator=(const UploadProgress&) = delete;

    // Serves pending messages, then shows the percentage.
    void show(int percent);
    // True once Cancel was pressed.
    bool cancelled();

private:
    // A STOP the upload took goes back to the turn as its box closes: a
    // command line around the upload ends too.
    const win::TakenStopGoesBack stopGoesBack_;
    std::unique_ptr<ui::ProgressDialog> dialog_;
};

}  // namespace qel::core::loaders
