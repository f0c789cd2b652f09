#include "core/loaders/ieee695/ieee695_data_part.h"

#include <optional>
#include <vector>

#include "core/loaders/address_space.h"
#include "core/loaders/ieee695/ieee695_codes.h"

namespace qel::core::loaders::ieee695 {
namespace {

constexpr std::size_t kCollectSize = 2000;
constexpr std::uint32_t kLongestRepeat = 4096;

// Bytes gathered at the current address, handed to the image in blocks of
// at most 2000 bytes and at every change of address.
class DataCollector {
public:
    explicit DataCollector(DownloadImage& image) : image_(image) { bytes_.reserve(kCollectSize); }

    void setAddress(std::uint32_t address) {
        flush();
        address_ = address;
    }

    // Makes sure `count` more bytes have an address and stay inside the
    // address space before any of them is taken.
    void reserve(std::uint64_t count) const {
        if (!address_ || !fitsAddressSpace(*address_, bytes_.size() + count)) throw Ieee695FormatError();
    }

    void append(std::uint8_t b) {
        bytes_.push_back(b);
        if (bytes_.size() == kCollectSize) {
            flush();
            *address_ += kCollectSize;
        }
    }

    void flush() {
        if (bytes_.empty()) return;
        std::vector<std::uint8_t> full;
        full.reserve(kCollectSize);
        full.swap(bytes_);
        image_.Add(DownloadBlock(*address_, std::move(full)));
    }

private:
    DownloadImage& image_;
    std::optional<std::uint32_t> address_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

void Ieee695_ReadDataPart(Ieee695Input& in, DownloadImage& image, std::uint64_t partEnd) {
    DataCollector data(image);
    for (;;) {
        const auto next = in.peek();
        if (!next || in.absolute() >= partEnd || *next == record::kModuleEnd) break;
        in.byte();
        switch (*next) {
            case record::kAssign:
                in.byte();  // the variable letter
                in.number();
                data.setAddress(in.value());
                break;
            case record::kCurrentSection: in.number(); break;
            case record::kLoad: {
                const std::uint32_t count = in.number();
                in.requireCount(count);
                data.reserve(count);
                for (std::uint32_t i = 0; i < count; ++i) data.append(in.byte());
                break;
            }
            case record::kRepeat: {
                const std::uint32_t repeats = in.number();
                in.number();  // the LD code inside
                const std::uint32_t count = in.number();
                if (count > kLongestRepeat) throw Ieee695FormatError();
                in.requireCount(count);
                std::vector<std::uint8_t> unit(count);
                for (std::uint8_t& b : unit) b = in.byte();
                data.reserve(std::uint64_t{repeats} * count);
                if (count == 0) break;  // a repeat of nothing adds nothing, however often
                for (std::uint32_t r = 0; r < repeats; ++r)
                    for (const std::uint8_t b : unit) data.append(b);
                break;
            }
            default: throw Ieee695FormatError();
        }
    }
    data.flush();
}

}  // namespace qel::core::loaders::ieee695
