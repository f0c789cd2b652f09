// Memory protection of a high-function target: attributes per area, the
// 256-KB protected window, and the enumeration of the areas.
#pragma once

#include <cstdint>

namespace qel::core::control {

class TargetControl;

inline constexpr std::int32_t kProtectFirst = 275;
inline constexpr std::int32_t kProtectNext = 276;
inline constexpr std::int32_t kAreaMore = 262;
inline constexpr std::int32_t kAreaLast = 263;
inline constexpr std::int32_t kAreaNone = 264;

class Protection {
public:
    explicit Protection(TargetControl& t) : t_(t) {}

    // Each returns 1 at once on a monitor target.
    int set(std::uint32_t start, std::uint32_t end, char attribute);
    int setBase(std::uint32_t address);
    int get(std::uint32_t* end, char* attribute, std::int32_t* status, std::int32_t mode);
    int getBase(std::uint32_t* base);

private:
    // High-function target, stopped; false with 16213 when running.
    bool applies(bool& done);

    TargetControl& t_;
    // The end of the area reported last: the enumeration goes on after it.
    std::uint64_t nextStart_ = 0;
};

}  // namespace qel::core::control
