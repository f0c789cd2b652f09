// A target for the load path that keeps a transcript of what it was asked
// and the memory the download wrote, and can refuse or throw on request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/loaders/load_target.h"

namespace qel::core::loaders::test {

// Tests set the public fields before the load and read them afterwards. Calls that are not
// recorded in the transcript are the plain queries: programCounter, readMemory, hasBitSymbols and
// productTitle.
class RecordingLoadTarget final : public LoadTarget {
public:
    std::vector<std::string> transcript;
    // Holds only addresses that an accepted record wrote, so a missing key means the byte was not
    // downloaded.
    std::map<std::uint32_t, std::uint8_t> memory;
    bool running = false;
    bool bitSymbols = false;
    // The download record (counted from 0) that is refused, or throws.
    std::optional<int> refuseRecord;
    std::optional<int> throwAtRecord;
    // Not reset when a download begins, so record numbers run on across several downloads to the
    // same object.
    int records = 0;
    // Called when the download begins.
    std::function<void()> onBegin;

    bool checkStopped() override {
        transcript.push_back("check stopped");
        // The answer is true when stopped, the inverse of the running field.
        return !running;
    }
    char resetMonitor() override {
        transcript.push_back("reset");
        return '0';
    }
    void clearCaches() override { transcript.push_back("clear caches"); }
    char download(std::uint32_t address, std::span<const std::uint8_t> data,
                  std::int32_t mode) override {
        if (mode == download_modes::kBegin) {
            transcript.push_back("begin");
            if (onBegin) onBegin();
        } else if (mode == download_modes::kEnd) {
            transcript.push_back("end");
        } else {
            // Takes the number before counting up, so the first record is 0; refused and throwing
            // records are counted as well.
            const int n = records++;
            // An unset optional equals no number. The throw comes before the transcript entry, so
            // this record leaves no trace there.
            if (throwAtRecord == n) throw std::runtime_error("link dropped");
            transcript.push_back("record " + hex(address) + " " + std::to_string(data.size()));
            // A refused record is already in the transcript, but none of its bytes reach memory.
            if (refuseRecord == n) return '6';
            for (std::size_t i = 0; i < data.size(); ++i)
                memory[address + static_cast<std::uint32_t>(i)] = data[i];
        }
        return '0';
    }
    void resynchronise() override { transcript.push_back("resync"); }
    char writeResetAddress(std::uint32_t address) override {
        transcript.push_back("1F " + hex(address));
        return '0';
    }
    void setLinkTimeOut(std::int32_t seconds) override {
        transcript.push_back("timeout " + std::to_string(seconds));
    }
    void disableBreakpoints() override { transcript.push_back("disable breaks"); }
    bool programCounter(std::uint32_t& pc) override {
        pc = 0;
        return true;
    }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Uses find because operator[] would add the address to memory; bytes not written read
            // as 0.
            auto it = memory.find(address + static_cast<std::uint32_t>(i));
            out[i] = it == memory.end() ? 0 : it->second;
        }
        return true;
    }
    bool hasBitSymbols() override { return bitSymbols; }
    std::string productTitle() override { return "Qelvar"; }

    static std::string hex(std::uint32_t value) {
        char text[16];
        // Pads to six digits, so 0x400 gives "000400"; a larger value prints up to eight, which
        // still fits the buffer.
        std::snprintf(text, sizeof text, "%06X", value);
        return text;
    }
};

}  // namespace qel::core::loaders::test
