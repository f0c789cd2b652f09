// The one exception every program reader throws to stop a load. It carries
// one of the loader's error numbers and a text that becomes the first error
// parameter; the load pipeline turns it into the current error.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace qel::core::loaders {

// The loader's error numbers.
namespace load_errors {
inline constexpr std::int32_t kNoMemory = 1550;
inline constexpr std::int32_t kCannotOpen = 1551;
inline constexpr std::int32_t kReadFailed = 1552;
inline constexpr std::int32_t kCancelled = 1553;
inline constexpr std::int32_t kBrokenFile = 1554;
inline constexpr std::int32_t kNoDebugInfo = 1555;
inline constexpr std::int32_t kDownloadFailed = 1556;
inline constexpr std::int32_t kWrongInformation = 1557;
inline constexpr std::int32_t kNoImage = 1582;
inline constexpr std::int32_t kUnexpectedFormat = 1583;
inline constexpr std::int32_t kNoDownloadInfo = 1584;
inline constexpr std::int32_t kDatabaseRegistration = 1585;
// The monitor layer's "STOP execution.": a load that took a STOP, in any
// phase, and a download cancelled either way.
inline constexpr std::int32_t kStopped = 16203;
}  // namespace load_errors

// The reason given with kReadFailed to a load begun while another one, or
// other target work, is under way.
inline constexpr const char* kLoadUnderWay = "a load is under way";

class CLoadError : public std::exception {
public:
    explicit CLoadError(std::int32_t number, std::string text = {})
        : number_(number), text_(std::move(text)) {}

    std::int32_t number() const { return number_; }
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::int32_t number_;
    std::string text_;
};

}  // namespace qel::core::loaders
