// The file an upload writes, closed on every path. A write that does not
// take every byte is remembered, so the upload can report it instead of
// leaving a cut file behind as if it were whole.
#pragma once

#include "platform/system/unique_file.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace qel::core::loaders {

class UploadFile {
public:
    // Creates or empties the file, a regular file only; on failure the
    // current error is 1551 with the path and the object tests false.
    explicit UploadFile(std::string path);

    explicit operator bool() const { return file_ != nullptr; }

    // False once any write fell short.
    bool write(std::string_view text) { return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); }
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes and closes; false, with the current error set to 210 (the path
    // and the system's error code), when any write or the close failed.
    bool close();

private:
    std::string path_;
    system::UniqueFile file_;
    int failure_ = 0;
};

}  // namespace qel::core::loaders
