// Time measurement and performance counters of a high-function target. On
// a monitor target each call answers 1 at once.
#pragma once

#include "core/api/in2.h"

#include <cstdint>

namespace qel::core::control {

class TargetControl;

class Measurement {
public:
    static constexpr std::int32_t kMaxPerfValues = 8192;
    // Five time parts (hours to microseconds) for each of three values, then the count.
    static constexpr std::size_t kResultWords = 16;

    explicit Measurement(TargetControl& t) : t_(t) {}

    int rawData(char channel, QelMeasureRawData* raw);
    int data(char channel, std::uint32_t* result);
    int clear(char channel);
    int setPerfMode(char mode, char subMode);
    int getPerfMode(char* mode, char* subMode);
    int setPerfEvent(char channel, char p0, char p1, char p2, char p3);
    int getPerfEvent(char channel, char* p0, char* p1, char* p2, char* p3);
    int perfCount(char channel, std::int32_t* count);
    int perfData(char channel, std::int32_t first, std::int32_t count, std::int32_t total, double* out);

private:
    // False when the call is done already (a monitor target) or refused.
    bool checkChannel(char channel, char highest, const char* function);

    TargetControl& t_;
};

}  // namespace qel::core::control
