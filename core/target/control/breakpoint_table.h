// The software breakpoints set in the target: at most 64 entries, kept densely
// and mirrored to the monitor with every change.
#pragma once

#include <array>
#include <cstdint>

namespace qel::core::control {

class TargetControl;

class BreakpointTable {
public:
    static constexpr std::int32_t kMaxEntries = 64;
    static constexpr std::int32_t kEnabled = 256;
    static constexpr std::int32_t kDisabledOrNone = 257;

    explicit BreakpointTable(TargetControl& target) : t_(target) {}

    int set(std::uint32_t address);
    int reset(std::uint32_t address);
    int resetAll();
    int disable(std::uint32_t address);
    int disableAll();
    int enableAll();
    int search(std::uint32_t address, std::int32_t& state);
    int next(std::uint32_t& address, std::int32_t& state, std::int32_t mode);
    bool isSet(std::uint32_t address) const;
    int dropRange(std::uint32_t first, std::uint32_t last);
    int setPass(std::uint32_t address, std::uint32_t count);
    int getPass(std::uint32_t address, std::uint32_t& count);
    std::int32_t setLimit(std::int32_t limit);

    void reloadPassCounts();
    void resetPassCounts();
    // Counts a stop at the address down; true when the run is to go on.
    bool takePassCount(std::uint32_t address);

    std::int32_t count() const { return count_; }
    std::int32_t enabledCount() const { return enabled_; }

private:
    struct Entry {
        std::uint32_t address = 0;
        std::uint32_t state = 0;  // 0 enabled (set in the target), 1 disabled
        std::uint32_t pass = 1;
        std::uint32_t remaining = 1;
    };

    Entry* find(std::uint32_t address);
    const Entry* find(std::uint32_t address) const;
    bool enableEntry(std::uint32_t address);
    bool disableEntry(std::uint32_t address);
    bool appendEntry(std::uint32_t address);
    void removeAt(std::int32_t index);
    bool checkAddress(std::uint32_t address);
    bool passCountsKept() const;
    void changed();

    TargetControl& t_;
    std::array<Entry, kMaxEntries> entries_{};
    std::int32_t count_ = 0;
    std::int32_t enabled_ = 0;
    std::int32_t cursor_ = 0;
    std::int32_t limit_ = kMaxEntries;
};

}  // namespace qel::core::control
