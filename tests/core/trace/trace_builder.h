// Builds trace cycle arrays as a target records them: code fetches, the
// queue status carried by the cycle after, data accesses and vector reads.
#pragma once

#include "core/api/in2.h"
#include "core/target/trace/trace_record.h"

#include <cstdint>
#include <vector>

namespace qel::test {

namespace tb = qel::core::trace::bit;

class TraceBuilder {
public:
    // A 16-bit fetch: at an even address both bytes, at an odd one the high byte.
    TraceBuilder& word(std::uint32_t address, std::uint8_t low, std::uint8_t high, bool first = false) {
        return cycle(address, std::uint32_t(low) | std::uint32_t(high) << 8,
                     tb::kBusKind | tb::kCodeFetch | (first ? 0 : tb::kFetchFollow));
    }
    TraceBuilder& byte(std::uint32_t address, std::uint8_t value, bool first = false) {
        return cycle(address, value, tb::kBusKind | tb::kCodeFetch | tb::kByteBus | (first ? 0 : tb::kFetchFollow));
    }
    // A cycle where n bytes start an instruction and m continue one; the
    // next cycle carries the status.
    TraceBuilder& status(int n, int m) {
        cycle(0, 0, tb::kIgnore);
        pending_ = qel::core::trace::queueStatusBits(n, m);
        return *this;
    }
    // A status pattern as raw bits, valid or not.
    TraceBuilder& rawStatus(std::uint16_t bits) {
        cycle(0, 0, tb::kIgnore);
        pending_ = bits;
        return *this;
    }
    TraceBuilder& data(std::uint32_t address, std::uint32_t value, std::uint16_t bits) {
        return cycle(address, value, bits);
    }
    TraceBuilder& vector(std::uint32_t address, std::uint16_t value) { return cycle(address, value, tb::kBusKind); }
    TraceBuilder& idle() { return cycle(0, 0, tb::kIgnore); }

    TraceBuilder& cycle(std::uint32_t address, std::uint32_t value, std::uint16_t bits) {
        QelTraceRecord r{};
        r.address = address;
        r.data = value;
        r.status = static_cast<std::uint16_t>(bits | pending_);
        r.time = double(records_.size() * 2);
        pending_ = 0;
        records_.push_back(r);
        return *this;
    }

    // The records, with a last cycle carrying a pending status.
    std::vector<QelTraceRecord> done() {
        if (pending_) idle();
        return records_;
    }

private:
    std::vector<QelTraceRecord> records_;
    std::uint16_t pending_ = 0;
};

}  // namespace qel::test
