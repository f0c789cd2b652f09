// Feeds arbitrary bytes to the monitor protocol as the target's replies: the
// reply reader, the binary frames and the commands that decode them must
// neither crash nor write past their buffers, whatever arrives.
#include "core/api/in3.h"
#include "core/target/monitor/monitor.h"
#include "core/target/monitor/reply_frame_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using namespace qel::core::monitor;

// Hands the input out in blocks whose sizes come from the input itself.
class FuzzLink final : public MonitorLink {
public:
    FuzzLink(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool isOpen() override { return true; }
    bool sendBlock(std::span<const char>) override { return true; }
    bool receiveBlock(std::span<char> buffer) override {
        if (position_ >= size_) {
            error_ = kErrTimeOut;
            return false;
        }
        const std::size_t block = 1 + data_[position_] % 64;
        const std::size_t n = std::min({block, buffer.size(), size_ - position_});
        std::copy_n(data_ + position_, n, buffer.begin());
        position_ += n;
        arrived_ = static_cast<std::int32_t>(n);
        error_ = n < buffer.size() ? kErrShortRead : 0;
        return n == buffer.size();
    }
    std::int32_t dataSize() override { return arrived_; }
    std::uint32_t lastError() override { return error_; }
    bool setTimeOut(std::int32_t) override { return true; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::int32_t arrived_ = 0;
    std::uint32_t error_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parseReplyFrame(std::span(reinterpret_cast<const char*>(data), size));

    FuzzLink link(data, size);
    auto& m = monitor();
    m.context.protocol.setLink(&link);
    m.context.protocol.setTicks({[] {
                                     static std::uint32_t now = 0;
                                     return now += 1000;
                                 },
                                 [] {}});
    m.context.state = MonitorState{};

    std::array<std::uint8_t, 130> buffer{};
    std::array<std::uint8_t, 130> attributes{};
    std::array<std::int32_t, 79> table{};
    std::array<std::int32_t, 72> mcu{};
    std::int32_t a = 0, b = 0;
    std::uint32_t pc = 0;
    std::int32_t digits[4] = {};

    in3_CONF();
    in3_DUMP(0x1001, '1', 64, buffer.data());
    in3_DUMP(0x1000, '0', 128, buffer.data());
    in3_CVDO(0, 1024, buffer.data());
    in3_CVDO_raw(0, 1024, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    in3_RRMO(&a, &b, '1');
    in3_RRMD(buffer.data(), attributes.data(), static_cast<std::int32_t>(buffer.size()));
    in3_PROG_H(&a, digits, &pc);
    in3_EV(1, table.data(), '1');
    in3_RPSC(table.data(), '1');
    in3_MCU(mcu.data(), '1');
    in3_STAT(nullptr);

    m.context.protocol.setLink(nullptr);
    return 0;
}
