// The address range of an upload, both ends inclusive.
#pragma once

#include <cstdint>

namespace qel::core::loaders {

namespace upload_errors {
inline constexpr std::uint32_t kAddressOutOfRange = 6601;
inline constexpr std::uint32_t kStartAfterEnd = 6610;
inline constexpr std::uint32_t kFileWriteFailed = 210;
}  // namespace upload_errors

struct UploadRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint64_t length() const { return std::uint64_t{end} - start + 1; }
};

// False with the current error set when the range runs backwards (6610) or
// leaves the 24-bit address space that the record formats can carry (6601).
bool checkUploadRange(const UploadRange& range);

}  // namespace qel::core::loaders
