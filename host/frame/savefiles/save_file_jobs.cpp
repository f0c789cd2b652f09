#include "host/frame/savefiles/save_file_jobs.h"

#include "host/frame/savefiles/disasm_listing.h"
#include "platform/system/checked_open.h"
#include "platform/system/write_all.h"

#include <algorithm>
#include <cerrno>

namespace qel::host {

namespace {

void enable(const SaveFilePorts& ports, bool on) {
    if (ports.enableDialog) ports.enableDialog(on);
}

// The outcome of the range check alone: still open, with the field to
// correct or the accepted range.
SaveOutcome checkedRange(const CoreFunctions& core, const SaveFilePorts& ports, std::string_view startText,
                         std::string_view endText, RangeOrder order, bool& accepted) {
    const RangeCheck range = AddressRangeCheck(core, ports.errors).check(startText, endText, order);
    accepted = range.accepted;
    return SaveOutcome{false, range.focus, range.start, range.end};
}

constexpr int kFileError = 210;

// "Failed to read/write data to the file %s (CODE: %d)." with the path and
// the reason.
void showFileError(const CoreFunctions& core, const SaveFilePorts& ports, const system::FileWriteResult& failed) {
    const std::string text = failed.failure();
    if (core.ERR_SetErrID) core.ERR_SetErrID(kFileError);
    if (core.ERR_SetErrstr) core.ERR_SetErrstr(0, text.c_str());
    if (core.ERR_SetErrdata) core.ERR_SetErrdata(1, static_cast<std::uint32_t>(failed.error));
    ports.errors.current();
}

}  // namespace

SaveOutcome SaveDisasmJob::confirm(const std::string& path, std::string_view startText, std::string_view endText,
                                   const std::optional<ModeFlags>& flags) const {
    bool accepted = false;
    SaveOutcome outcome = checkedRange(core_, ports_, startText, endText, RangeOrder::Listing, accepted);
    if (!accepted) return outcome;
    if (flags && core_.ASM2_SetMXFlag) core_.ASM2_SetMXFlag(flags->m, flags->x);

    // Checked before the progress opens: a pipe, a device or a folder at the
    // path is named at once, and a file that may not be written keeps what
    // it holds.
    system::OpenedStream opened = system::openStreamForWriting(path, system::OpenFor::Replacing);
    if (!opened) {
        showFileError(core_, ports_, opened.result);
        return outcome;
    }
    std::FILE* const file = opened.stream.get();
    std::unique_ptr<ListingProgress> progress =
        ports_.openProgress ? ports_.openProgress(outcome.end - outcome.start) : nullptr;
    enable(ports_, false);
    // The listing moves the object scope along; the user's comes back after.
    const char* scope = core_.LOAD_GetNowObj ? core_.LOAD_GetNowObj() : nullptr;
    const std::string noted = scope ? scope : "";
    const ListingResult listed =
        DisasmListing(core_, flags.has_value()).write(file, outcome.start, outcome.end, [&](std::uint32_t done) {
            return progress && progress->cancelled(done);
        });
    errno = 0;
    int writeError = std::fflush(file) == 0 ? 0 : system::lastErrorNumber();
    progress.reset();
    errno = 0;
    if (std::fclose(opened.stream.release()) != 0 && writeError == 0) writeError = system::lastErrorNumber();
    const bool written = !listed.writeFailed && writeError == 0;
    enable(ports_, true);
    if (!noted.empty() && core_.LOAD_SetObjScope) core_.LOAD_SetObjScope(noted.c_str());
    // A listing cut short by a failure says so and leaves the dialog open;
    // the lines written so far stay in the file.
    if (!written) {
        showFileError(core_, ports_,
                      system::FileWriteResult::of(opened.result.file, opened.result.target,
                                                  listed.writeFailed ? listed.writeError : writeError));
        return outcome;
    }
    if (listed.disassemblyFailed) {
        ports_.errors.current();
        return outcome;
    }
    outcome.close = true;
    return outcome;
}

std::optional<UploadFormat> uploadFormatFor(const CoreFunctions& core, std::string_view extension) {
    const std::int32_t motCount = core.ENV_Get_UPLOADMOT_ENABLE_EXT_Num ? core.ENV_Get_UPLOADMOT_ENABLE_EXT_Num() : 0;
    const std::int32_t hexCount = core.ENV_Get_UPLOADHEX_ENABLE_EXT_Num ? core.ENV_Get_UPLOADHEX_ENABLE_EXT_Num() : 0;
    const auto equal = [&](const char* member) { return member && extension == member; };
    for (std::int32_t i = 0; i < std::max(motCount, hexCount); ++i) {
        if (i < motCount && core.ENV_Get_UPLOADMOT_ENABLE_EXT_Member &&
            equal(core.ENV_Get_UPLOADMOT_ENABLE_EXT_Member(i)))
            return UploadFormat::SRecords;
        if (i < hexCount && core.ENV_Get_UPLOADHEX_ENABLE_EXT_Member &&
            equal(core.ENV_Get_UPLOADHEX_ENABLE_EXT_Member(i)))
            return UploadFormat::IntelHex;
    }
    return std::nullopt;
}

std::optional<UploadChoice> UploadJob::check(const std::string& path, std::string_view startText,
                                             std::string_view endText, std::string_view defaultExtension,
                                             SaveOutcome& refused) const {
    bool accepted = false;
    refused = checkedRange(core_, ports_, startText, endText, RangeOrder::Upload, accepted);
    if (!accepted) return std::nullopt;
    // An extension of neither format keeps the dialog open without a word.
    const auto format = uploadFormatFor(core_, defaultExtension);
    if (!format) return std::nullopt;
    return UploadChoice{path, refused.start, refused.end, *format};
}

bool UploadJob::write(const UploadChoice& choice) const {
    const auto write = choice.format == UploadFormat::SRecords ? core_.LOAD_UploadMot : core_.LOAD_UploadHex;
    enable(ports_, false);
    const bool written = write && write(choice.start, choice.end, choice.path.c_str()) == 1;
    enable(ports_, true);
    if (!written) ports_.errors.current();
    return written;
}

SaveOutcome UploadJob::confirm(const std::string& path, std::string_view startText, std::string_view endText,
                               std::string_view defaultExtension) const {
    SaveOutcome outcome;
    const auto choice = check(path, startText, endText, defaultExtension, outcome);
    if (!choice || !write(*choice)) return outcome;
    outcome.close = true;
    return outcome;
}

}  // namespace qel::host
