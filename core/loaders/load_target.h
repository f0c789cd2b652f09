// What a load, the download and the uploads ask of target control. One
// object, replaceable so that the load path can run against a recording
// target; the library's own one reaches the target layers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qel::core::loaders {

// Modes of the monitor's code-download command.
namespace download_modes {
inline constexpr std::int32_t kBegin = 256;
inline constexpr std::int32_t kRecord = 257;
inline constexpr std::int32_t kEnd = 258;
}  // namespace download_modes

// The monitor's state character for an accepted command.
inline constexpr char kMonitorOk = '0';

class LoadTarget {
public:
    virtual ~LoadTarget() = default;

    // True when the target is stopped; else false with error 16213.
    virtual bool checkStopped() = 0;
    // Resets the monitor's state; its state character.
    virtual char resetMonitor() = 0;
    // The memory read cache and the coverage cache no longer describe the target.
    virtual void clearCaches() = 0;
    // One code-download command (begin, one record, end); its state character.
    virtual char download(std::uint32_t address, std::span<const std::uint8_t> data,
                          std::int32_t mode) = 0;
    // Aborts a binary transfer and brings both ends back in step.
    virtual void resynchronise() = 0;
    // Writes the 24-bit start address the emulator takes from the reset vector.
    virtual char writeResetAddress(std::uint32_t address) = 0;
    // The link time-out in seconds.
    virtual void setLinkTimeOut(std::int32_t seconds) = 0;
    // Disables every address-interrupt and software break on the target.
    virtual void disableBreakpoints() = 0;
    // The program counter (the last known one while the target runs).
    virtual bool programCounter(std::uint32_t& pc) = 0;
    // Reads target memory; false with the current error set.
    virtual bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) = 0;
    // Whether the target knows bit symbols.
    virtual bool hasBitSymbols() = 0;
    virtual std::string productTitle() = 0;
};

LoadTarget& loadTarget();
// Puts another target in place and gives the previous one back.
std::unique_ptr<LoadTarget> replaceLoadTarget(std::unique_ptr<LoadTarget> target);

}  // namespace qel::core::loaders
