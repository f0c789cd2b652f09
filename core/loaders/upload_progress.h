// The progress dialog of a memory upload: "Wait..." and a percentage, with
// a Cancel button that sets the load-cancel flag.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ui_services.h"

namespace qel::core::loaders {

class UploadFile;

class UploadProgress {
public:
    // Opening clears the load-cancel flag.
    explicit UploadProgress(std::string_view title);

    UploadProgress(const UploadProgress&) = delete;
    UploadProgress& operator=(const UploadProgress&) = delete;

    // Serves pending messages, then shows the percentage.
    void show(int percent);
    // True once Cancel was pressed or a STOP taken.
    bool cancelled();
    // The file as it stands, closed without an end record, so that it never
    // reads as a whole upload; false with the error the STOP (16203) or the
    // Cancel (1553) gives, as a load's.
    static bool endCancelled(UploadFile& file);

private:
    std::unique_ptr<ui::ProgressDialog> dialog_;
};

}  // namespace qel::core::loaders
