// Feeds arbitrary bytes to the monitor protocol as the target's replies: the
// reply reader, the binary frames and the commands that decode them must
// neither crash nor write past their buffers, whatever arrives. Each input is
// played twice: once as it is, and once repeated without end, as a peer that
// never stops sending; then every call must still come back, after a bounded
// number of receives.
#include "core/api/in3.h"
#include "core/target/monitor/monitor.h"
#include "core/target/monitor/link/reply_frame_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using namespace qel::core::monitor;

// A reply read looks at the clock once per receive, and the test clock moves
// a second at each look: with the 30-second time-out, a few dozen receives
// end the wait for a reply's opening mark. An opened reply is read by its
// counts, every receive bringing a character at least, and a call reads a
// handful of replies at most.
constexpr std::size_t kMaxReceivesPerCall = std::size_t(1) << 20;
// The reader itself stops after this many characters, whatever they are.
constexpr std::size_t kMaxCharactersPerFrame = kMaxSkippedBeforeOpen + ReplyBuffer::kSize + 1;

// Hands the input out in blocks whose sizes come from the input itself.
class FuzzLink final : public MonitorLink {
public:
    FuzzLink(const std::uint8_t* data, std::size_t size, bool endless)
        : data_(data), size_(size), endless_(endless && size > 0) {}
    bool isOpen() override { return true; }
    bool sendBlock(std::span<const char>) override { return true; }
    bool receiveBlock(std::span<char> buffer) override {
        ++receives;
        if (endless_ && position_ >= size_) position_ = 0;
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
    std::int32_t timeOut() override { return 30; }

    std::size_t receives = 0;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool endless_;
    std::size_t position_ = 0;
    std::int32_t arrived_ = 0;
    std::uint32_t error_ = 0;
};

// The input again and again, for the reader on its own.
class RepeatingSource final : public CharSource {
public:
    RepeatingSource(const char* data, std::size_t size) : data_(data), size_(size) {}
    std::optional<char> next() override {
        return data_[taken++ % size_];
    }
    std::size_t taken = 0;

private:
    const char* data_;
    std::size_t size_;
};

// Runs one call and stops the fuzzer when it needed more receives than any
// reply may take.
template <class Call>
void bounded(FuzzLink& link, Call call) {
    link.receives = 0;
    call();
    if (link.receives > kMaxReceivesPerCall) __builtin_trap();
}

void playCommands(const std::uint8_t* data, std::size_t size, bool endless) {
    FuzzLink link(data, size, endless);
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

    bounded(link, [&] { in3_CONF(); });
    bounded(link, [&] { in3_DUMP(0x1001, '1', 64, buffer.data()); });
    bounded(link, [&] { in3_DUMP(0x1000, '0', 128, buffer.data()); });
    bounded(link, [&] { in3_CVDO(0, 1024, buffer.data()); });
    bounded(link, [&] { in3_CVDO_raw(0, 1024, buffer.data(), static_cast<std::int32_t>(buffer.size())); });
    bounded(link, [&] { in3_RRMO(&a, &b, '1'); });
    bounded(link, [&] { in3_RRMD(buffer.data(), attributes.data(), static_cast<std::int32_t>(buffer.size())); });
    bounded(link, [&] { in3_PROG_H(&a, digits, &pc); });
    bounded(link, [&] { in3_EV(1, table.data(), '1'); });
    bounded(link, [&] { in3_RPSC(table.data(), '1'); });
    bounded(link, [&] { in3_MCU(mcu.data(), '1'); });
    bounded(link, [&] { in3_STAT(nullptr); });
    std::array<in3_trace_cycle, 128> cycles{};
    bounded(link, [&] { in3_RD(-5, 128, cycles.data(), static_cast<std::int32_t>(cycles.size())); });
    std::uint32_t end = 0;
    char attribute = 0;
    bounded(link, [&] { in3_PRTD(0x1000, &end, &attribute); });
    bounded(link, [&] { in3_EBSC(table.data(), '1'); });
    std::array<double, 16> values{};
    bounded(link, [&] { in3_PD('0', 1, static_cast<std::int32_t>(values.size()), values.data()); });

    m.context.protocol.setLink(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    parseReplyFrame(std::span(text, size));
    if (size > 0) {
        RepeatingSource endless(text, size);
        ReplyBuffer reply;
        readReplyFrame(endless, reply);
        if (endless.taken > kMaxCharactersPerFrame) __builtin_trap();
    }
    playCommands(data, size, false);
    playCommands(data, size, true);
    return 0;
}
