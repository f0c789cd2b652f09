// What the Save Disasm and Upload dialogs do when the user confirms a file
// name: check the range, then write the listing or the upload file. A
// refusal keeps the dialog open with the field to correct.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "host/frame/savefiles/address_range_check.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

// The progress of a listing, open while it runs.
class ListingProgress {
public:
    virtual ~ListingProgress() = default;
    // True once the user cancelled.
    virtual bool cancelled(std::uint32_t done) = 0;
};

struct SaveFilePorts {
    DialogErrors errors;
    // Opens the progress for a listing of `total` bytes.
    std::function<std::unique_ptr<ListingProgress>(std::uint32_t total)> openProgress;
    // The file dialog is disabled while the file is written.
    std::function<void(bool enabled)> enableDialog;
};

struct SaveOutcome {
    bool close = false;
    RangeField focus = RangeField::None;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The processor-mode flags of the listing (targets that have them).
struct ModeFlags {
    std::uint32_t m = 0;
    std::uint32_t x = 0;
};

class QEL_EXPORT SaveDisasmJob {
public:
    SaveDisasmJob(const CoreFunctions& core, SaveFilePorts ports) : core_(core), ports_(std::move(ports)) {}

    SaveOutcome confirm(const std::string& path, std::string_view startText, std::string_view endText,
                        const std::optional<ModeFlags>& flags) const;

private:
    const CoreFunctions& core_;
    SaveFilePorts ports_;
};

enum class UploadFormat { SRecords, IntelHex };

// The format whose extension list holds the default extension exactly,
// S-records first at each position; none for any other extension.
QEL_EXPORT std::optional<UploadFormat> uploadFormatFor(const CoreFunctions& core, std::string_view extension);

// What an upload writes, once its range and format are accepted.
struct UploadChoice {
    std::string path;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    UploadFormat format = UploadFormat::SRecords;
};

class QEL_EXPORT UploadJob {
public:
    UploadJob(const CoreFunctions& core, SaveFilePorts ports) : core_(core), ports_(std::move(ports)) {}

    // check, then write.
    SaveOutcome confirm(const std::string& path, std::string_view startText, std::string_view endText,
                        std::string_view defaultExtension) const;
    // The range and the format alone: the choice when both are accepted;
    // else nothing, `refused` saying which field to correct.
    std::optional<UploadChoice> check(const std::string& path, std::string_view startText, std::string_view endText,
                                      std::string_view defaultExtension, SaveOutcome& refused) const;
    // Writes the file; a failure is shown, and false.
    bool write(const UploadChoice& choice) const;

private:
    const CoreFunctions& core_;
    SaveFilePorts ports_;
};

}  // namespace qel::host
