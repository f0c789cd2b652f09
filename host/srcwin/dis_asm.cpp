#include "host/srcwin/dis_asm.h"

#include "host/frame/profile/profile_functions.h"

namespace {

constexpr std::int32_t kDefaultCapacity = 256;
// The buffer is presized, searched line by line and shifted when full, so it
// holds what scrolling back needs and no more: the tallest program window
// shows about 500 lines, and 8192 are over fifteen such pages in a few
// megabytes. A larger stored value is a damaged one and reads as the default.
constexpr qel::settings::SettingRange kCapacityRange{1, 8192};

std::int32_t usableCapacity(std::int64_t capacity) {
    return static_cast<std::int32_t>(qel::settings::withinRangeOr(capacity, kDefaultCapacity, kCapacityRange));
}

}  // namespace

CDisAsm::CDisAsm()
    : CDisAsm(AfxGetBoundedProfileInt("Program", "BackScrollSize", kDefaultCapacity, kCapacityRange)) {}

CDisAsm::CDisAsm(std::int32_t capacity) : capacity_(usableCapacity(capacity)) { Clear(); }

void CDisAsm::Clear() {
    const auto size = static_cast<std::size_t>(capacity_);
    addresses_.assign(size, 0);
    mnemonics_.assign(size, {});
    codes_.assign(size, {});
    labels_.assign(size, {});
    position_ = 0;
    count_ = 0;
}

void CDisAsm::AddLine(std::uint32_t address, const std::string& code, const std::string& mnemonic,
                      const std::string& label) {
    std::int32_t existing = 0;
    if (AddrToBuffPos(address, &existing)) return;
    if (count_ == capacity_) {
        addresses_.erase(addresses_.begin());
        mnemonics_.erase(mnemonics_.begin());
        codes_.erase(codes_.begin());
        labels_.erase(labels_.begin());
        addresses_.emplace_back();
        mnemonics_.emplace_back();
        codes_.emplace_back();
        labels_.emplace_back();
    }
    const auto p = static_cast<std::size_t>(position_);
    addresses_[p] = address;
    codes_[p] = code;
    mnemonics_[p] = mnemonic;
    labels_[p] = label;
    if (count_ < capacity_) ++count_;
    if (position_ < capacity_ - 1) ++position_;
}

int CDisAsm::AddrToBuffPos(std::uint32_t address, std::int32_t* position) const {
    for (std::int32_t p = 0; p < count_; ++p) {
        if (addresses_[static_cast<std::size_t>(p)] == address) {
            if (position) *position = p;
            return 1;
        }
    }
    return 0;
}

int CDisAsm::BuffPosToAddr(std::int32_t position, std::uint32_t* address) const {
    const bool ok = valid(position);
    if (address) *address = ok ? addresses_[static_cast<std::size_t>(position)] : 0;
    return ok ? 1 : 0;
}

std::string CDisAsm::GetCode(std::int32_t position) const {
    return valid(position) ? codes_[static_cast<std::size_t>(position)] : std::string();
}

std::string CDisAsm::GetMnemonic(std::int32_t position) const {
    return valid(position) ? mnemonics_[static_cast<std::size_t>(position)] : std::string();
}

std::string CDisAsm::GetLabel(std::int32_t position) const {
    return valid(position) ? labels_[static_cast<std::size_t>(position)] : std::string();
}
