// How a high-function target records its trace: the trace mode, the
// stop/continue setting and the write condition.
#pragma once

#include <cstdint>

namespace qel::core::control {

class TargetControl;

inline constexpr std::int32_t kTraceBefore = 265;
inline constexpr std::int32_t kTraceAfter = 266;
inline constexpr std::int32_t kTraceAbout = 267;
inline constexpr std::int32_t kTraceBreak = 268;
inline constexpr std::int32_t kTraceFull = 269;

class TraceSettings {
public:
    explicit TraceSettings(TargetControl& t) : t_(t) {}

    std::int32_t mode() const { return mode_; }
    char stopContinue() const { return stopContinue_; }
    int setStopContinue(char value);
    int setWriteCondition(char a, char b, char c, std::int32_t d, std::int32_t e);
    int getWriteCondition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e);

private:
    TargetControl& t_;
    std::int32_t mode_ = kTraceBreak;
    char stopContinue_ = '0';
};

}  // namespace qel::core::control
