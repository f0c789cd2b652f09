// The progress dialog of a memory upload: "Wait..." and a percentage, with
// a Cancel button that sets the load-cancel flag.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ui_services.h"
#include "platform/window/target_turn.h"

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
    // The end was asked by a STOP (a client's, the person's), not by the
    // box's Cancel: the person who cancels keeps the part written as a
    // file of its own, a client that stops must learn that it is cut.
    static bool byStop();
    // The file as it stands, closed without an end record, so that it never
    // reads as a whole upload; false with the STOP's error (16203).
    static bool endStopped(UploadFile& file);

private:
    // A STOP the upload took goes back to the turn as its box closes: a
    // command line around the upload ends too.
    const win::TakenStopGoesBack stopGoesBack_;
    std::unique_ptr<ui::ProgressDialog> dialog_;
};

}  // namespace qel::core::loaders
