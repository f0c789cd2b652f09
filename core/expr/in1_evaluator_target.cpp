// The evaluator's target through target control's exports.
#include <vector>

#include "core/api/in1.h"
#include "core/expr/evaluator_target.h"

namespace qel::core::expr {
namespace {

// The kMcu selectors are passed to IN1_Get_mcu_info and kServiceRamMonitor to
// IN1_Get_service_info; kMostSignificantFirst is an answer to compare with, not a selector.
constexpr std::int32_t kMcuPointerSize = 262;
constexpr std::int32_t kMcuByteOrder = 265;
constexpr std::int32_t kMostSignificantFirst = 273;
constexpr std::int32_t kServiceRamMonitor = 277;

// Keeps no state of its own. Each call goes straight to the exports, and where success is reported
// only a return of 1 counts.
class In1EvaluatorTarget final : public EvaluatorTarget {
public:
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        // An empty span succeeds without a request.
        if (out.empty()) return true;
        return IN1_Get_MemNC(address, static_cast<std::uint32_t>(out.size()), out.data()) == 1;
    }
    // One byte a request, as the monitor's memory-write event expects.
    bool writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        // Stops at the first byte refused, so bytes before it stay written although the result is
        // false.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (IN1_Put_Mem(address + static_cast<std::uint32_t>(i), 1, &bytes[i]) != 1)
                return false;
        return true;
    }
    std::optional<std::uint32_t> readRegister(std::int32_t number) override {
        std::uint32_t value = 0;
        // Only the value is asked for; the other two outputs are passed as null.
        if (IN1_Get_reg(number, nullptr, &value, nullptr) != 1) return std::nullopt;
        return value;
    }
    std::uint32_t pointerSize() override {
        return static_cast<std::uint32_t>(IN1_Get_mcu_info(kMcuPointerSize));
    }
    bool bigEndian() override { return IN1_Get_mcu_info(kMcuByteOrder) == kMostSignificantFirst; }
    bool hasRamMonitor() override { return IN1_Get_service_info(kServiceRamMonitor) == 1; }
    bool ramMonitorWindow(std::uint32_t& base, std::uint32_t& size) override {
        // The size is asked for only when the base was obtained, so on false the outputs are not
        // to be used.
        return IN1_Get_rram_area(&base) == 1 && IN1_Get_rram_size(&size) == 1;
    }
    bool readRamMonitor(std::uint32_t address, std::span<std::uint8_t> data,
                        std::span<std::uint8_t> attributes) override {
        if (data.empty()) return true;
        // The export gets one length for both buffers, so attributes needs at least as many bytes
        // as data.
        if (attributes.size() < data.size()) return false;
        return IN1_Get_rram(address, static_cast<std::uint32_t>(data.size()), data.data(),
                            attributes.data()) == 1;
    }
    std::int32_t portKind() override { return IN1_Get_ParlexType(); }
};

In1EvaluatorTarget& defaultTarget() {
    static In1EvaluatorTarget target;
    return target;
}

// One pointer for the whole process; null means that no override is in force and the default
// target answers.
EvaluatorTarget*& installed() {
    static EvaluatorTarget* target = nullptr;
    return target;
}

}  // namespace

EvaluatorTarget::~EvaluatorTarget() = default;

EvaluatorTarget& evaluatorTarget() {
    EvaluatorTarget* target = installed();
    return target ? *target : defaultTarget();
}

// previous_ is taken before the new pointer is stored, so nested scopes unwind to the outer
// target. Scopes must end in reverse order, and the target must outlive its scope because only its
// address is kept.
ScopedEvaluatorTarget::ScopedEvaluatorTarget(EvaluatorTarget& target) : previous_(installed()) {
    installed() = &target;
}

ScopedEvaluatorTarget::~ScopedEvaluatorTarget() { installed() = previous_; }

}  // namespace qel::core::expr
