// The library's own load target. Memory reads, the capability answer and the
// link time-out already reach their owners; the monitor's download commands
// and the breakpoint table are not wired to the load path yet, so a download
// is refused with 1556 rather than reported as sent.
#include "core/loaders/load_target.h"

#include "core/api/in1.h"
#include "core/loaders/load_error.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {
namespace {

constexpr std::int32_t kBitSymbolService = 275;
constexpr char kRefused = '1';

class CoreLoadTarget final : public LoadTarget {
public:
    bool checkStopped() override { return true; }
    char resetMonitor() override { return refuse(); }
    void clearCaches() override {}
    char download(std::uint32_t, std::span<const std::uint8_t>, std::int32_t) override {
        return refuse();
    }
    void resynchronise() override {}
    char writeResetAddress(std::uint32_t) override { return refuse(); }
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

private:
    static char refuse() {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kDownloadFailed));
        return kRefused;
    }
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
