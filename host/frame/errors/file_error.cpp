/*
 * Builds the path-and-reason text and shows it as error 210 through ERR_DispErrMsg.
 */
#include "host/frame/errors/file_error.h"

#include "host/frame/errors/err_functions.h"

#include <cstring>

namespace qel::host {

namespace {
constexpr int kFileError = 210;
}  // namespace

std::string fileErrorText(const std::string& path, int error) { return path + ": " + std::strerror(error); }

std::int32_t ShowFileError(const std::string& path, int error) {
    // The text fills slot 0 and the error number slot 1.
    return ERR_DispErrMsg(kFileError, fileErrorText(path, error).c_str(), static_cast<std::uint32_t>(error));
}

}  // namespace qel::host
