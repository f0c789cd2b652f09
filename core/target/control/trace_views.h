// The recorded trace as the exports show it: cycles read through the cache,
// data accesses, the listing, and the texts they hand out.
#pragma once

#include "core/api/in2.h"
#include "core/target/trace/data_access.h"
#include "core/target/trace/trace_access.h"
#include "core/target/trace/trace_listing.h"

#include <cstdint>
#include <string>

namespace qel::core::control {

class TargetControl;

class TraceViews {
public:
    explicit TraceViews(TargetControl& t);

    trace::TraceAccess& access() { return access_; }
    // Forgets every cycle read: the target recorded, cleared or ran since.
    void discard() { access_.cache().clear(); }

    // The time text of a cycle count: empty on kind "A", whose trace has no
    // time stamps.
    std::string timeText(double cycles);

    int listing(std::int32_t* cycle, std::uint32_t* next, const char** line, const char** interruptLine,
                std::uint32_t* lines);
    int isDataAccess(std::int32_t cycle, std::uint32_t* address, std::uint32_t* data, std::int32_t* size,
                     std::int32_t* direction, double* time);
    int accessText(const std::int32_t* cycle, const char** line, const char** second, const char** time,
                   std::int32_t* direction);
    int load(std::int32_t passed, std::int32_t first, std::int32_t last, std::int32_t disassemblable,
             const QelTraceRecord* records);

private:
    TargetControl& t_;
    trace::TraceAccess access_;
    trace::TraceListing listing_;
    // Texts handed out stay valid until the next call.
    std::string line_;
    std::string interruptLine_;
    std::string accessLine_;
    std::string timeLine_;
    std::string second_;
};

}  // namespace qel::core::control
