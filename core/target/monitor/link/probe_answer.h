// The answer to one probe of the link, looked for in whatever arrives: the
// configuration reply as the monitor gave it (its two status characters may
// change), if the probe asked for it, then, each right behind the one
// before, the dumps of exactly the probe's counts with the state "0" and a
// checksum that fits their data.
#pragma once

#include "core/target/monitor/link/owed_reply.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::monitor {

class ProbeAnswer {
public:
    // `configuration` empty: the probe did not ask for it.
    ProbeAnswer(std::string_view configuration, std::vector<std::uint16_t> counts);

    // The next character arrived: true when it ends the answer.
    bool take(char c);

private:
    // One place the answer may have begun, followed up to its end: which
    // dump it has reached and how far.
    struct Follower {
        std::size_t dump;
        OwedReply reply;
        // How much of its "(0" is still to come, with the very next
        // characters.
        std::size_t opening;
    };
    Follower follow(std::size_t dump) const;
    // The configuration reply ends `before` characters before the last.
    bool configurationEnds(std::size_t before) const;

    std::string configuration_;
    std::vector<std::uint16_t> counts_;
    // The characters that came last, as many as the configuration reply and
    // the "(0" behind it take.
    std::string recent_;
    // Since the data travel "(" and ")" unescaped, every "(0" that came may
    // begin the answer; each is followed until it cannot be one.
    std::vector<Follower> followers_;
};

}  // namespace qel::core::monitor
