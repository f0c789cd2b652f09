// Sending a monitor firmware file (S-records) to the target's monitor:
// record by record in blocks of up to 64 KB, or packed through one open frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qel::core::control {

class TargetControl;

using DownloadProgress = void (*)(std::FILE*);

class FirmwareDownload {
public:
    static constexpr std::uint32_t kBlockLimit = 65536;

    explicit FirmwareDownload(TargetControl& target) : t_(target) {}

    bool recordByRecord(std::FILE* file, const std::string& path, DownloadProgress progress);
    bool packed(std::FILE* file, const std::string& path, DownloadProgress progress);

private:
    bool addToBlock(std::uint32_t address, const std::vector<std::uint8_t>& data);
    bool sendBlock(std::uint32_t start, const std::uint8_t* data, std::uint32_t length);
    bool sendPending();
    void abort();
    bool broken(const std::string& path);

    TargetControl& t_;
    // The block being gathered; no start while empty.
    bool blockStarted_ = false;
    std::uint32_t blockStart_ = 0;
    std::vector<std::uint8_t> block_;
};

}  // namespace qel::core::control
