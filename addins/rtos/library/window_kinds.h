// The six window kinds of the library: their template resource, option
// menu, how many may be open and the class names the host knows them by.
#pragma once

#include <array>
#include <cstddef>

struct QMetaObject;

namespace qel::rtos {

enum class RtosWindowKind { KernelState, KernelTrace, KernelAnalysis, TaskPause, TaskTrace, TaskAnalysis };
inline constexpr std::size_t kRtosWindowKinds = 6;

struct RtosWindowKindInfo {
    unsigned resourceId;
    unsigned optionMenuId;
    int atMostOpen;
    const char* frameClass;
    const char* viewClass;
};

inline constexpr std::array<RtosWindowKindInfo, kRtosWindowKinds> kRtosWindowKindTable{{
    {701, 700, 9, "CKnWnd", "CKnView"},
    {704, 703, 1, "CKNTraceWnd", "CKNTraceView"},
    {705, 702, 1, "CKNAnalyzeWnd", "CKNAnalyzeView"},
    {706, 707, 1, "CKnTskPauseWnd", "CKnTskPauseView"},
    {708, 710, 1, "COSTraceWnd", "COSTraceView"},
    {709, 711, 1, "COSAnalyzeWnd", "COSAnalyzeView"},
}};

constexpr const RtosWindowKindInfo& kindInfo(RtosWindowKind kind) {
    return kRtosWindowKindTable[static_cast<std::size_t>(kind)];
}

// The Qt classes of a kind; null while the kind's windows are not part of
// the library (its initialise export then makes no template).
struct RtosWindowClasses {
    const QMetaObject* frame = nullptr;
    const QMetaObject* view = nullptr;
};
RtosWindowClasses windowClasses(RtosWindowKind kind);

}  // namespace qel::rtos
