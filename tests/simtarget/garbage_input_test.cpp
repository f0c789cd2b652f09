// Whatever arrives on the link, the monitor neither crashes nor stops
// answering: a long stream of broken, truncated and random frames, then one
// good request.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

std::string randomStream(std::mt19937& rng, int pieces) {
    static const char* const kCodes[] = {"00", "02", "06", "0B", "04", "15", "18", "1F", "20", "21", "2B",
                                         "30", "32", "33", "34", "35", "38", "40", "41", "42", "43", "C0",
                                         "C1", "D0", "7C", "99", "0"};
    static const char kHex[] = "0123456789ABCDEF";
    std::uniform_int_distribution<int> any(0, 255);
    std::string out;
    for (int i = 0; i < pieces; ++i) {
        switch (any(rng) % 4) {
        case 0:  // noise
            for (int n = any(rng) % 16; n > 0; --n) out.push_back(static_cast<char>(any(rng)));
            break;
        case 1: {  // a command with arguments of random length, maybe unfinished
            out += "(";
            out += kCodes[static_cast<std::size_t>(any(rng)) % std::size(kCodes)];
            for (int n = any(rng) % 24; n > 0; --n) out.push_back(kHex[any(rng) % 16]);
            if (any(rng) % 8 != 0) out += ")";
            break;
        }
        case 2: {  // a download frame with records of random sizes and bytes
            out += any(rng) % 2 ? "(0B" : "(04";
            for (int r = any(rng) % 3; r > 0; --r) {
                for (int n = 0; n < 6; ++n) out.push_back(kHex[any(rng) % 16]);
                out += "00";
                out.push_back(kHex[any(rng) % 3]);
                out.push_back(kHex[any(rng) % 16]);
                for (int n = any(rng) % 40; n > 0; --n) out.push_back(static_cast<char>(any(rng)));
                out.push_back(kHex[any(rng) % 16]);
                out.push_back(kHex[any(rng) % 16]);
            }
            if (any(rng) % 4 != 0) out += ".)";
            break;
        }
        default:  // an oversized frame
            if (any(rng) % 16 == 0) out += "(40" + std::string(2000, kHex[any(rng) % 16]) + ")";
            break;
        }
    }
    return out;
}

TEST(SimGarbageInput, MonitorStillAnswersAfterwards) {
    SimulatedBoard board(SimOptions{});
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const std::string stream = randomStream(rng, 500);
        (void)board.session.receive(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
        // A raw "!" ends any frame in progress (the second one in case the
        // first followed an escape byte); a stop ends any run.
        const std::string probe = "!!(35)(03)";
        const std::string reply =
            board.session.receive(std::span(reinterpret_cast<const uint8_t*>(probe.data()), probe.size()));
        ASSERT_GE(reply.size(), 3u);
        EXPECT_EQ(reply.substr(reply.size() - 3), "(0)") << "round " << round;
    }
}

}  // namespace
}  // namespace qel::sim
