#include "core/loaders/location_steps.h"

#include <memory>

namespace qel::core::loaders {

void appendLocationSteps(const std::vector<LocationStep>& steps, CVLocationList& out) {
    out.reserve(out.size() + steps.size());
    for (const LocationStep& step : steps) {
        auto record = std::make_unique<CVLocationImpl>();
        record->SetOp(step.operation);
        record->SetOperand1(step.operand1);
        record->SetOperand2(step.operand2);
        record->SetOperandCount(step.operandCount);
        out.push_back(record.release());
    }
}

}  // namespace qel::core::loaders
