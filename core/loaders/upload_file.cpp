#include "core/loaders/upload_file.h"

#include <cerrno>
#include <utility>

#include "core/loaders/load_error.h"
#include "core/loaders/upload_range.h"
#include "core/target/error_state.h"
#include "platform/system/checked_open.h"

namespace qel::core::loaders {

UploadFile::UploadFile(std::string path) : path_(std::move(path)) {
    // A pipe, a device or a folder at the path is refused at once, and a
    // file that may not be written keeps what it holds.
    file_ = system::openStreamForWriting(path_, system::OpenFor::Replacing).stream;
    if (!file_) errorState().raise(load_errors::kCannotOpen, path_);
}

bool UploadFile::write(std::span<const std::uint8_t> bytes) {
    if (!file_ || failure_ != 0) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        failure_ = errno != 0 ? errno : EIO;
    return failure_ == 0;
}

bool UploadFile::close() {
    if (!file_) return false;
    if (std::fclose(file_.release()) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    if (failure_ == 0) return true;
    errorState().setText(0, path_);
    errorState().setValue(1, static_cast<std::uint32_t>(failure_));
    errorState().raise(upload_errors::kFileWriteFailed);
    return false;
}

}  // namespace qel::core::loaders
