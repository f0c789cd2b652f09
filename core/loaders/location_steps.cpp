/*
 * Turns decoded location steps into CVLocation records, letting equal steps share one record when
 * the caller supplies a SharedLocationSteps. Its tables hold plain pointers to records they do not
 * own, so they must be dropped once the pool's generation changes.
 */
#include "core/loaders/location_steps.h"

#include <memory>

#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/type_kind.h"

namespace qel::core::loaders {

namespace {

std::unique_ptr<CVLocationImpl> newStep(const LocationStep& step) {
    auto record = std::make_unique<CVLocationImpl>();
    record->SetOp(step.operation);
    record->SetOperand1(step.operand1);
    record->SetOperand2(step.operand2);
    record->SetOperandCount(step.operandCount);
    return record;
}

}  // namespace

std::size_t SharedLocationSteps::KeyHash::operator()(const std::array<std::uint32_t, 4>& key) const noexcept {
    std::size_t h = 0;
    // Multiplication binds before the XOR, so order counts: parts 1, 2 give 1, then 1000003 ^ 2 =
    // 1000001.
    for (std::uint32_t part : key) h = h * 1000003u ^ part;
    return h;
}

CVLocation* SharedLocationSteps::stepFor(const LocationStep& step) {
    if (step.operation == addressOperation_) return newStep(step).release();
    const std::uint64_t generation = debuginfo::entityPools().locations.generation();
    // Must precede the lookup, or a pointer into the emptied pool could be returned.
    if (generation != poolGeneration_) {
        clear();
        poolGeneration_ = generation;
    }
    Steps& steps = step.operation == kLocationRange ? ranges_ : steps_;
    const std::array<std::uint32_t, 4> key{step.operation, step.operand1, step.operand2, step.operandCount};
    if (auto it = steps.find(key); it != steps.end()) return it->second;
    // Reached only on a miss: the 257th distinct range drops the 256 kept pointers, not their
    // records, which earlier lists still use.
    if (&steps == &ranges_ && ranges_.size() >= kKeptRanges) ranges_.clear();
    auto record = newStep(step);
    // Stored before release, so a failed insertion still frees the record.
    steps.emplace(key, record.get());
    return record.release();
}

void SharedLocationSteps::clear() {
    steps_.clear();
    ranges_.clear();
}

void appendLocationSteps(const std::vector<LocationStep>& steps, CVLocationList& out, SharedLocationSteps* shared) {
    out.reserve(out.size() + steps.size());
    for (const LocationStep& step : steps) out.push_back(shared ? shared->stepFor(step) : newStep(step).release());
}

}  // namespace qel::core::loaders
