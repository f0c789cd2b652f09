// The RAM monitor's samples: the current and the previous data and access
// attributes of the part of the monitored area that is read on each sample,
// and which bytes changed between the two. Knows nothing of drawing.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <vector>

namespace qel::host {

namespace rram_length {
inline constexpr std::uint32_t kByte = 42202;
inline constexpr std::uint32_t kWord = 42203;
inline constexpr std::uint32_t kLword = 42204;
}  // namespace rram_length

// The core's capability query: a real-time RAM monitor reads bytes.
inline constexpr std::int32_t kRealTimeRamMonitorQuery = 1029;

class QEL_EXPORT CRramData {
public:
    explicit CRramData(const CoreFunctions& core);

    int Sample();
    int ChangeAddr(std::uint32_t address);
    int SetWindow(std::uint32_t start, std::uint32_t length);
    int SetArea(std::uint32_t base);
    void SetAreaLocal(std::uint32_t base);
    int SetMode(int mode);
    void SetDataLength(std::uint32_t id);
    // The next sample marks every byte as changed.
    void ResetSamples() { state_ = 0; }

    // The last sample's byte and attribute; 0 outside the read range.
    std::uint8_t GetData(std::uint32_t address) const;
    std::uint8_t GetAttr(std::uint32_t address) const;
    // 1 while fewer than two samples exist, else whether byte or attribute
    // differ from the sample before; 0 outside the read range.
    int IsChanged(std::uint32_t address) const;

    std::uint32_t AreaBase() const { return areaBase_; }
    std::uint32_t Size() const { return size_; }
    std::uint32_t ReadStart() const { return readStart_; }
    std::uint32_t ReadLength() const { return readLength_; }
    std::uint32_t WindowStart() const { return windowStart_; }
    std::uint32_t WindowLength() const { return windowLength_; }
    int Mode() const { return mode_; }
    int SampleState() const { return state_; }
    std::uint32_t DataLength() const { return dataLength_; }
    // The core's base, or the last known one when it cannot answer.
    std::uint32_t CoreBase() const;

private:
    bool inArea(std::uint32_t address) const;
    // The index into the buffers, or -1 outside the read range.
    std::int64_t index(std::uint32_t address) const;

    const CoreFunctions& core_;
    std::uint32_t readStart_ = 0;
    std::uint32_t readLength_ = 0;
    std::uint32_t areaBase_ = 0;
    int state_ = 0;
    std::uint32_t size_ = 0;
    std::vector<std::uint8_t> data_, attributes_, previousData_, previousAttributes_;
    std::uint32_t windowStart_ = 0;
    std::uint32_t windowLength_ = 0;
    int mode_ = 1;
    std::uint32_t dataLength_ = rram_length::kByte;
};

}  // namespace qel::host
