// Location steps as the DWARF readers decode them, before they become
// records of the location-step pool.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/debuginfo/cv_location.h"

namespace qel::core::loaders {

struct LocationStep {
    std::uint32_t operation = kLocationNop;
    std::uint32_t operand1 = 0;
    std::uint32_t operand2 = 0;
    std::uint32_t operandCount = 0;
};

// Step records a reader hands to more than one location: the steps belong
// to their pool, not to a list, and nothing changes a step once made, so
// the hundreds of variables of a unit at the same frame offset can share
// one. Steps of the operation that names a fixed address are each
// variable's own and not kept. Address ranges repeat only among the
// variables of one function, so only the last few hundred are kept, apart,
// for the table of the others to stay small. Forgets its steps by itself
// once their pool has been emptied.
class SharedLocationSteps {
public:
    explicit SharedLocationSteps(std::uint32_t addressOperation) : addressOperation_(addressOperation) {}
    CVLocation* stepFor(const LocationStep& step);
    void clear();

private:
    struct KeyHash {
        std::size_t operator()(const std::array<std::uint32_t, 4>& key) const noexcept;
    };
    using Steps = std::unordered_map<std::array<std::uint32_t, 4>, CVLocation*, KeyHash>;
    static constexpr std::size_t kKeptRanges = 256;
    Steps steps_;
    Steps ranges_;
    std::uint32_t addressOperation_;
    std::uint64_t poolGeneration_ = 0;
};

// Appends one record per step, in order, taking them from `shared` where
// given. Expressions are decoded whole before this, so a cut-off one makes
// no records.
void appendLocationSteps(const std::vector<LocationStep>& steps, CVLocationList& out,
                         SharedLocationSteps* shared = nullptr);

}  // namespace qel::core::loaders
