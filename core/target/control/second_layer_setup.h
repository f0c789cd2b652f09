// Setting the second target layer up after connecting, and the target's
// watchdog, LAN settings, emulation memory and debug-monitor record.
#pragma once

#include <array>
#include <cstdint>

namespace qel::core::control {

// Remembers the watchdog start address, the last accepted emulation table and the last accepted
// debug-monitor record, and reaches the target through a TargetControl it refers to but does not
// own. The int methods return 1 for success and 0 for failure. init() sends the stored watchdog
// address, so setWatchdogStart() must come before it to count.
class TargetControl;

// The debug-monitor record the target GUI library hands over.
struct DebugDataRecord {
    std::array<std::uint32_t, 9> addresses{};
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint32_t last = 0;
    bool set = false;
};

class SecondLayerSetup {
public:
    static constexpr std::size_t kEmulationWords = 7;

    explicit SecondLayerSetup(TargetControl& t) : t_(t) {}

    int init();

    // Uses the given start address and leaves the stored one alone.
    int setWatchdog(std::int32_t flag, std::uint32_t start);
    std::uint32_t watchdogStart() const { return watchdogStart_; }
    void setWatchdogStart(std::uint32_t address) { watchdogStart_ = address; }

    int getLan(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port, std::uint32_t* fourth);
    int putLan(std::uint32_t address, std::uint32_t mask, std::uint32_t port, std::uint32_t fourth);

    int emulationSize(char* size);
    int getEmulation(std::uint32_t* words);
    int setEmulation(const std::uint32_t* words);
    // Zeros until a setEmulation() succeeds; getEmulation() does not refresh it.
    const std::array<std::uint32_t, kEmulationWords>& emulationTable() const { return emulation_; }
    int mcuStatus(std::int32_t* b0, std::int32_t* b1, std::int32_t* b2, std::int32_t* b3, std::int32_t* b4);
    int setDebugData(const DebugDataRecord& record);
    const DebugDataRecord& debugData() const { return debugData_; }

private:
    TargetControl& t_;
    std::uint32_t watchdogStart_ = 0;
    std::array<std::uint32_t, kEmulationWords> emulation_{};
    DebugDataRecord debugData_;
};

}  // namespace qel::core::control
