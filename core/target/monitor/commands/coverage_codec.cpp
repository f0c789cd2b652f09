/*
 * Packs bytes into runs and unpacks them again. Both directions rest on one rule: a byte equal to
 * the one before it announces a count, so 5 5 5 7 travels as 5 5 3 7. The decoder finds its end
 * from the destination's size alone, and by then it has taken one byte beyond the data, which its
 * caller has to allow for.
 */
#include "core/target/monitor/commands/coverage_codec.h"

#include <algorithm>

namespace qel::core::monitor {

std::vector<std::uint8_t> encodeCoverage(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    if (data.empty()) return out;
    out.push_back(data[0]);
    std::uint8_t prev = data[0];
    bool runOpen = false;
    unsigned count = 0;
    for (std::size_t i = 1; i < data.size(); ++i) {
        const std::uint8_t x = data[i];
        if (x != prev) {
            if (runOpen && count >= 2) {
                out.push_back(prev);
                out.push_back(static_cast<std::uint8_t>(count));
            }
            out.push_back(x);
            runOpen = false;
        } else if (!runOpen) {
            runOpen = true;
            count = 2;
        } else if (count == 255) {
            out.push_back(x);
            out.push_back(255);
            out.push_back(x);
            count = 1;
        } else {
            ++count;
        }
        prev = x;
    }
    if (runOpen) {
        out.push_back(prev);
        out.push_back(static_cast<std::uint8_t>(count));
    }
    return out;
}

CoverageDecode decodeCoverage(const std::function<std::optional<std::uint8_t>()>& next,
                              std::span<std::uint8_t> destination) {
    auto c = next();
    if (!c) return CoverageDecode::SourceFailed;
    const std::size_t size = destination.size();
    std::size_t i = 0;
    while (i < size) {
        const auto d = next();
        if (!d) return CoverageDecode::SourceFailed;
        // The last byte wanted is taken as a single one even if its successor is equal; otherwise
        // a final 0 followed by closing zeros would be read as the start of a run.
        if (*d == *c && i + 1 != size) {
            const auto m = next();
            if (!m) return CoverageDecode::SourceFailed;
            if (*m == 0 || *m > size - i) return CoverageDecode::BadRun;
            std::fill_n(destination.begin() + static_cast<std::ptrdiff_t>(i), *m, *c);
            i += *m;
            c = next();
            if (!c) return CoverageDecode::SourceFailed;
        } else {
            destination[i++] = *c;
            c = d;
        }
    }
    return CoverageDecode::Complete;
}

}  // namespace qel::core::monitor
