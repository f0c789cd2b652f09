// The library's own load target: the monitor's commands, the target layer's
// memory reads and capability answer, and the transport's time-out. The run
// state, the caches and the breakpoint table are not reachable from here
// yet: the target counts as stopped, and there is nothing to clear or disable.
#include "core/loaders/load_target.h"

#include "core/api/in1.h"
#include "core/api/in3.h"
#include "core/target/core_frame.h"

namespace qel::core::loaders {
namespace {

constexpr std::int32_t kBitSymbolService = 275;
constexpr char kWrite = '0';

class CoreLoadTarget final : public LoadTarget {
public:
    bool checkStopped() override { return true; }
    char resetMonitor() override { return in3_REST(); }
    void clearCaches() override {}
    char download(std::uint32_t address, std::span<const std::uint8_t> data,
                  std::int32_t mode) override {
        return in3_DWNH(address, static_cast<std::int32_t>(data.size()), data.data(), mode);
    }
    void resynchronise() override {
        in3_send_bin_init();
        in3_receive_bin_init();
    }
    char writeResetAddress(std::uint32_t address) override { return in3_cmd_1F(&address, kWrite); }
    void setLinkTimeOut(std::int32_t seconds) override {
        auto setTimeOut = coreFrame().transport().entryPoints().setTimeOut;
        if (setTimeOut) setTimeOut(seconds);
    }
    void disableBreakpoints() override {}
    bool programCounter(std::uint32_t& pc) override {
        pc = 0;
        return false;
    }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        return IN1_Get_Mem(address, static_cast<std::uint32_t>(out.size()), out.data()) == 1;
    }
    bool hasBitSymbols() override { return IN1_Get_service_info(kBitSymbolService) == 1; }
    std::string productTitle() override { return "Qelvar"; }
};

std::unique_ptr<LoadTarget>& slot() {
    static std::unique_ptr<LoadTarget> target = std::make_unique<CoreLoadTarget>();
    return target;
}

}  // namespace

LoadTarget& loadTarget() { return *slot(); }

std::unique_ptr<LoadTarget> replaceLoadTarget(std::unique_ptr<LoadTarget> target) {
    if (!target) target = std::make_unique<CoreLoadTarget>();
    slot().swap(target);
    return target;
}

}  // namespace qel::core::loaders
