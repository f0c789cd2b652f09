// The answer to one probe of the link, looked for in whatever arrives: the
// configuration reply as the monitor gave it (its two status characters may
// change), if the probe asked for it, then, each right behind the one
// before, the dumps of exactly the probe's counts with the state "0" and a
// checksum that fits their data.
#pragma once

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
    bool partsEndAt(std::size_t end, std::size_t parts) const;
    bool dumpFills(std::size_t from, std::size_t end, std::uint16_t count) const;
    bool configurationEndsAt(std::size_t end) const;

    std::string configuration_;
    std::vector<std::uint16_t> counts_;
    // The most the answer may take, its data escaped: the window it is
    // looked for in.
    std::size_t room_;
    std::string window_;
};

}  // namespace qel::core::monitor
