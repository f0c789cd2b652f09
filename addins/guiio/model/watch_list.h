// The output panel's watched bytes: one entry per distinct address shown
// by a set indicator, with how many show it and the byte last read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qel::guiio {

struct WatchedByte {
    int useCount = 1;
    std::uint32_t address = 0;
    std::uint8_t byte = 0;
    // False until the first read and after a failed one, until a read
    // succeeds.
    bool known = false;
};

class WatchList {
public:
    // Reads one byte; false when the read failed.
    using ByteReader = std::function<bool(std::uint32_t address, std::uint8_t& byte)>;

    void add(std::uint32_t address);
    // An address without an entry is ignored.
    void release(std::uint32_t address);
    void clear() { entries_.clear(); }

    const std::vector<WatchedByte>& entries() const { return entries_; }
    const WatchedByte* find(std::uint32_t address) const;

    // Reads every entry in order (on a stop); a failed read marks that
    // entry unknown and the walk goes on. The number of reads made.
    int readAll(const ByteReader& read);
    // Reads the entries from base to base + size - 1 (the RAM monitor's
    // area); the others keep their bytes.
    int readInArea(std::uint32_t base, std::uint32_t size, const ByteReader& read);

private:
    std::vector<WatchedByte> entries_;
};

}  // namespace qel::guiio
