// The blocks of one loaded program's record lists in one address range of
// their own, so that releasing the program gives them all back in one step
// instead of record by record. While an arena is current, the small-block
// allocator takes its blocks from it; a block goes back to the arena whose
// range holds it, whenever that happens. At most one arena exists at a time
// (the database's); a second cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::core::debuginfo {

class BlockArena {
public:
    // Reserves the address range; unusable() when it cannot (then nothing
    // comes from it and every block stays with the pools and the heap).
    BlockArena();
    // Gives back every block at once; no block may be used afterwards.
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    bool usable() const { return base_ != nullptr; }
    bool holds(const void* block) const {
        return reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base_) < reserved_;
    }
    // A block of at least bytes, aligned for any list entry; null when the
    // range is used up (the caller then takes it elsewhere).
    void* take(std::size_t bytes) noexcept;
    void give(void* block, std::size_t bytes) noexcept;
    // Whether some block could not be had from the range and came from
    // elsewhere while the arena was current.
    bool overflowed() const { return overflowed_; }
    void noteOverflow() { overflowed_ = true; }
    std::size_t liveBlocks() const { return live_; }

    // The arena that exists, if any: blocks in its range go back to it.
    static BlockArena* existing();
    // The arena new blocks come from, if any.
    static BlockArena* current();

    // Makes an arena (or none) current for its lifetime, then the one before.
    class Use {
    public:
        explicit Use(BlockArena* arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        BlockArena* previous_;
    };

private:
    static constexpr std::size_t kClasses = 40;
    static std::size_t classOf(std::size_t bytes);
    static std::size_t classBytes(std::size_t sizeClass);

    std::byte* base_ = nullptr;
    std::size_t reserved_ = 0;
    std::size_t used_ = 0;
    void* free_[kClasses] = {};
    std::size_t live_ = 0;
    bool overflowed_ = false;
};

}  // namespace qel::core::debuginfo
