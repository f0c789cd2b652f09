// The library's own load target: target control, the monitor's commands and
// the transport's time-out.
#include "core/loaders/load_target.h"

#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/in3.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {
namespace {

constexpr std::int32_t kBitSymbolService = 275;
constexpr char kWrite = '0';

class CoreLoadTarget final : public LoadTarget {
public:
    bool checkStopped() override { return IN2_check_running() == 1; }
    char resetMonitor() override { return in3_REST(); }
    void clearCaches() override {
        IN1_Clear_Mem_Cache();
        IN2_Clear_Cv_Cache();
    }
    char download(std::uint32_t address, std::span<const std::uint8_t> data,
                  std::int32_t mode) override {
        return in3_DWNH(address, static_cast<std::int32_t>(data.size()), data.data(), mode);
    }
    // Our "!" drops a download frame the monitor holds in part, and its "!"
    // answers once everything it owed before has gone. A monitor that gives
    // no answer costs the wait of one time-out here, and the link still
    // passes over what is owed before its next frame goes. The error is the
    // failed command's.
    void resynchronise() override {
        const SavedErrorState failed(errorState());
        if (in3_send_bin_init() == 1) in3_receive_bin_init();
        failed.restore(errorState());
    }
    char writeResetAddress(std::uint32_t address) override { return in3_cmd_1F(&address, kWrite); }
    void setLinkTimeOut(std::int32_t seconds) override {
        coreFrame().transport().setTimeOut(seconds);
    }
    void disableBreakpoints() override {
        IN1_All_Disable_ADIBP();
        IN1_All_Disable_BP();
    }
    bool programCounter(std::uint32_t& pc) override { return IN1_Get_PC(&pc) == 1; }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        return IN1_Get_Mem(address, static_cast<std::uint32_t>(out.size()), out.data()) == 1;
    }
    bool hasBitSymbols() override { return IN1_Get_service_info(kBitSymbolService) == 1; }
    std::string productTitle() override {
        const char* title = IN1_Get_ProductTitle();
        return title ? title : "";
    }
};

std::unique_ptr<LoadTarget>& loadTargetSlot() {
    static std::unique_ptr<LoadTarget> target = std::make_unique<CoreLoadTarget>();
    return target;
}

}  // namespace

LoadTarget& loadTarget() { return *loadTargetSlot(); }

std::unique_ptr<LoadTarget> replaceLoadTarget(std::unique_ptr<LoadTarget> target) {
    if (!target) target = std::make_unique<CoreLoadTarget>();
    loadTargetSlot().swap(target);
    return target;
}

}  // namespace qel::core::loaders
