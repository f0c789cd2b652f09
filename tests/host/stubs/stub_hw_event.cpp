// A hardware-event library for the source view's right-button menu: the
// names of the target's break events and which of them are enabled.
#include <cstdio>

namespace {
char text[32];
}  // namespace

extern "C" {
__attribute__((visibility("default"))) const char* GetHWBreakEventAsString(int event) {
    std::snprintf(text, sizeof text, "Event %d", event);
    return text;
}
// Odd events are enabled.
__attribute__((visibility("default"))) int IsEnablePoint(int event) { return event % 2; }
}
