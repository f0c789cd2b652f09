// Target memory as every reader and writer of the core sees it: range checks,
// the read cache, unit widths, byte order, fills and copies, each broken into
// monitor commands of bounded size. A write, a fill or a copy is one piece of
// target work that a STOP ends between two of its commands (long_write.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace qel::core::control {

class TargetControl;
class LongWrite;

// The access unit of a read or write: its width in bytes and whether the
// monitor is asked with 16-bit access.
enum class Unit { Byte = 1, Word = 2, Long = 4 };

class TargetMemory {
public:
    explicit TargetMemory(TargetControl& target) : t_(target) {}

    bool read(std::uint32_t address, Unit unit, bool cached, std::span<std::uint8_t> out);
    // Reads count values of `size` bytes, least significant byte first.
    bool readValues(std::uint32_t address, Unit unit, bool cached, std::uint32_t size,
                    std::span<std::uint32_t> values);
    // Writes and raises 1009.
    bool write(std::uint32_t address, Unit unit, std::span<const std::uint8_t> data);
    bool writeValues(std::uint32_t address, Unit unit, std::uint32_t size,
                     std::span<const std::uint32_t> values);
    bool fill(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size);
    bool move(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
    bool move16(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
    bool checkAddress(std::uint32_t address);
    // The dump the cache fills its blocks with.
    bool dump(std::uint32_t address, char access, std::span<std::uint8_t> out);

private:
    bool checkRange(std::uint32_t address, std::uint64_t count, std::uint32_t unit);
    bool checkWriteRange(std::uint32_t address, std::uint64_t count);
    bool checkValueSize(std::uint32_t size);
    // Asked before each unit with the bytes of `data` written so far: false
    // ends the write (a STOP it took).
    using BeforeUnit = std::function<bool(std::uint64_t)>;
    bool writeUnits(std::uint32_t address, Unit unit, std::span<const std::uint8_t> data,
                    const BeforeUnit& before = {});
    bool fillCommand(std::uint32_t address, std::uint32_t count, char access, std::uint32_t value);
    bool fillBytes(std::uint32_t start, std::uint32_t end, std::uint32_t value);
    bool fillWords(std::uint32_t start, std::uint32_t end, std::uint32_t value);
    // `origin`: where the whole fill began, for the bytes it has done.
    bool fillWordBlocks(std::uint32_t start, std::uint32_t end, std::uint32_t value, LongWrite& progress,
                        std::uint32_t origin);
    bool fillRange(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size,
                   LongWrite& progress);
    bool fillLongPattern(std::uint32_t start, std::uint32_t end, std::uint32_t value, LongWrite& progress);
    bool fillLongPiece(std::uint32_t start, std::uint32_t end, std::uint32_t low, std::uint32_t high);
    bool moveCommand(std::uint32_t source, std::uint32_t destination, std::uint32_t count);
    bool copyByte(std::uint32_t source, std::uint32_t destination);
    bool copyWords(std::uint32_t source, std::uint32_t destination, std::uint32_t count,
                   const BeforeUnit& before);
    bool move16Down(std::uint32_t src, std::uint32_t dst, std::uint32_t length, LongWrite& progress);
    bool move16Up(std::uint32_t src, std::uint32_t dst, std::uint32_t length, LongWrite& progress);
    bool checkCopy(std::uint32_t start, std::uint32_t end, std::uint32_t destination);

    TargetControl& t_;
};

}  // namespace qel::core::control
