/*
 * Reads a range of RAM from the core with one attribute per byte, and keeps the sample before it
 * so that changes can be found. Mode 1 reads the window given by SetWindow; any other mode reads
 * the whole area from its base. ChangeAddr, SetWindow, SetArea and SetMode put state_ back to 0,
 * because the stored sample may then belong to other addresses.
 */
#include "host/datawin/rram/rram_data.h"

#include <algorithm>

namespace qel::host {

CRramData::CRramData(const CoreFunctions& core) : core_(core) {
    std::uint32_t size = 0;
    if (core_.IN1_Get_rram_size && core_.IN1_Get_rram_size(&size) != 1) size = 0;
    // Rounded down to a multiple of 16, so a core size of 1000 gives 992. All four buffers get
    // this size, which is the limit for every read.
    size_ = size - size % 16;
    data_.assign(size_, 0);
    attributes_.assign(size_, 0);
    previousData_.assign(size_, 0);
    previousAttributes_.assign(size_, 0);
    areaBase_ = CoreBase();
}

std::uint32_t CRramData::CoreBase() const {
    // The core writes into a local copy, so a failed call cannot disturb areaBase_.
    std::uint32_t base = areaBase_;
    if (core_.IN1_Get_rram_area && core_.IN1_Get_rram_area(&base) != 1) return areaBase_;
    return base;
}

bool CRramData::inArea(std::uint32_t address) const {
    // Added in 64 bits: a base of 0xFFFFFFF0 with size 16 would end at 0 in 32 bits, and no
    // address would be inside.
    return address >= areaBase_ && std::uint64_t(address) < std::uint64_t(areaBase_) + size_;
}

std::int64_t CRramData::index(std::uint32_t address) const {
    // Only what the last sample read: in the window's read mode an address
    // of the area below the read start has no byte.
    if (!inArea(address) || address < readStart_) return -1;
    const std::uint64_t offset = address - readStart_;
    if (offset >= readLength_ || offset >= size_) return -1;
    return static_cast<std::int64_t>(offset);
}

int CRramData::Sample() {
    // state_ counts samples up to 2: after the first one only the current buffers are filled, from
    // the second on the previous ones are too.
    if (state_ == 0) {
        state_ = 1;
    } else {
        state_ = 2;
        // Capped because the check for an overlong range comes only after this copy.
        const std::size_t n = std::min<std::size_t>(readLength_, size_);
        std::copy_n(data_.begin(), n, previousData_.begin());
        std::copy_n(attributes_.begin(), n, previousAttributes_.begin());
    }
    if (readLength_ == 0) return 1;
    // The buffers hold one area; a longer read would overrun them.
    if (readLength_ > size_) return 0;
    // Bytes are read for the byte unit, or for any unit when the core answers the query with
    // nonzero. A reader the core does not provide stays null and makes the sample fail.
    const bool bytes = dataLength_ == rram_length::kByte ||
                       (core_.IN1_Get_service_info && core_.IN1_Get_service_info(kRealTimeRamMonitorQuery) != 0);
    decltype(core_.IN1_Get_rram) read = nullptr;
    if (bytes)
        read = core_.IN1_Get_rram;
    else if (dataLength_ == rram_length::kWord)
        read = core_.IN1_Get_rram2;
    else if (dataLength_ == rram_length::kLword)
        read = core_.IN1_Get_rram4;
    if (!read) return 0;
    return read(readStart_, readLength_, data_.data(), attributes_.data()) == 1 ? 1 : 0;
}

int CRramData::ChangeAddr(std::uint32_t address) {
    if (!inArea(address)) return 0;
    windowStart_ = address;
    // Outside mode 1 the new start is only remembered, for the next SetMode(1).
    if (mode_ != 1) return 1;
    readStart_ = address;
    state_ = 0;
    return Sample();
}

int CRramData::SetWindow(std::uint32_t start, std::uint32_t length) {
    areaBase_ = CoreBase();
    windowStart_ = start;
    windowLength_ = length;
    if (mode_ != 1) return 1;
    readStart_ = start;
    readLength_ = length;
    state_ = 0;
    return Sample();
}

int CRramData::SetArea(std::uint32_t base) {
    if (!core_.IN1_Set_rram_area || core_.IN1_Set_rram_area(base) != 1) return 0;
    areaBase_ = base;
    state_ = 0;
    // Mode 1 reads the window, which does not move with the area, so no sample is taken here.
    if (mode_ == 1) return 1;
    readStart_ = base;
    return Sample();
}

void CRramData::SetAreaLocal(std::uint32_t base) {
    areaBase_ = base;
    readStart_ = base;
    Sample();
}

int CRramData::SetMode(int mode) {
    if (mode == mode_) return 1;
    mode_ = mode;
    state_ = 0;
    // Entering mode 1 restores the window's range without reading it; the other modes sample at
    // once.
    if (mode == 1) {
        readStart_ = windowStart_;
        readLength_ = windowLength_;
        return 1;
    }
    areaBase_ = CoreBase();
    readStart_ = areaBase_;
    readLength_ = size_;
    return Sample();
}

void CRramData::SetDataLength(std::uint32_t id) {
    dataLength_ = id == rram_length::kWord || id == rram_length::kLword ? id : rram_length::kByte;
}

std::uint8_t CRramData::GetData(std::uint32_t address) const {
    const std::int64_t i = index(address);
    return i < 0 ? 0 : data_[static_cast<std::size_t>(i)];
}

std::uint8_t CRramData::GetAttr(std::uint32_t address) const {
    const std::int64_t i = index(address);
    return i < 0 ? 0 : attributes_[static_cast<std::size_t>(i)];
}

int CRramData::IsChanged(std::uint32_t address) const {
    const std::int64_t i = index(address);
    if (i < 0) return 0;
    if (state_ < 2) return 1;
    const auto k = static_cast<std::size_t>(i);
    return data_[k] != previousData_[k] || attributes_[k] != previousAttributes_[k] ? 1 : 0;
}

}  // namespace qel::host
