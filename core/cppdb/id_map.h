// Records by id in sorted chunks: readers hand records over mostly in
// ascending id (offsets in the debugging information), so an entry is
// usually appended to the last chunk; an out-of-order id is inserted at its
// place in its chunk, which splits in two when full. Chunks never move or
// grow, so the map holds no spare room beyond its last chunk and a load
// never copies it as it grows. Ids and records stand in two arrays side by
// side, twelve bytes an entry, and a search reads the ids alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace qel::core::cppdb {

template <class Record, std::uint32_t kChunkEntries = 4096>
class IdMap {
    static_assert(kChunkEntries >= 2);
    struct Chunk {
        std::uint32_t count = 0;
        std::uint32_t ids[kChunkEntries];
        Record* records[kChunkEntries];

        std::uint32_t lowerBound(std::uint32_t id) const {
            return static_cast<std::uint32_t>(std::lower_bound(ids, ids + count, id) - ids);
        }
    };

public:
    Record* find(std::uint32_t id) const {
        // Most misses are ids past the last stored (the unit being read
        // asks about its own ids): they need no search.
        if (chunks_.empty()) return nullptr;
        if (const Chunk& last = *chunks_.back(); last.count != 0 && id > last.ids[last.count - 1]) return nullptr;
        const Chunk* chunk = chunkFor(id);
        if (!chunk) return nullptr;
        const std::uint32_t at = chunk->lowerBound(id);
        return at < chunk->count && chunk->ids[at] == id ? chunk->records[at] : nullptr;
    }

    // Stores the record under the id and returns what was stored there
    // before (null when the id is new). Throws std::bad_alloc with the map
    // unchanged.
    Record* put(std::uint32_t id, Record* record) {
        if (chunks_.empty() || id > lastId()) {
            if (chunks_.empty() || chunks_.back()->count == kChunkEntries) addChunk(chunks_.size());
            Chunk& last = *chunks_.back();
            if (last.count == 0) firstIds_.back() = id;
            last.ids[last.count] = id;
            last.records[last.count] = record;
            ++last.count;
            ++size_;
            return nullptr;
        }
        std::size_t c = chunkIndexFor(id);
        std::uint32_t at = chunks_[c]->lowerBound(id);
        if (at < chunks_[c]->count && chunks_[c]->ids[at] == id) return std::exchange(chunks_[c]->records[at], record);
        if (chunks_[c]->count == kChunkEntries) {
            split(c);
            if (at > chunks_[c]->count) {
                at -= chunks_[c]->count;
                ++c;
            }
        }
        Chunk& chunk = *chunks_[c];
        std::copy_backward(chunk.ids + at, chunk.ids + chunk.count, chunk.ids + chunk.count + 1);
        std::copy_backward(chunk.records + at, chunk.records + chunk.count, chunk.records + chunk.count + 1);
        chunk.ids[at] = id;
        chunk.records[at] = record;
        ++chunk.count;
        firstIds_[c] = chunk.ids[0];
        ++size_;
        return nullptr;
    }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint32_t lastId() const {
        return chunks_.empty() ? 0 : chunks_.back()->ids[chunks_.back()->count - 1];
    }

    // The records in ascending id.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record*;
        using difference_type = std::ptrdiff_t;
        using pointer = Record* const*;
        using reference = Record* const&;

        Iterator() = default;
        Iterator(const std::vector<std::unique_ptr<Chunk>>* chunks, std::size_t chunk)
            : chunks_(chunks), chunk_(chunk) {}
        reference operator*() const { return (*chunks_)[chunk_]->records[at_]; }
        Iterator& operator++() {
            if (++at_ == (*chunks_)[chunk_]->count) {
                ++chunk_;
                at_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.chunk_ == b.chunk_ && a.at_ == b.at_;
        }

    private:
        const std::vector<std::unique_ptr<Chunk>>* chunks_ = nullptr;
        std::size_t chunk_ = 0;
        std::uint32_t at_ = 0;
    };
    struct Records {
        const IdMap* map;
        Iterator begin() const { return {&map->chunks_, 0}; }
        Iterator end() const { return {&map->chunks_, map->chunks_.size()}; }
    };
    Records records() const { return {this}; }

    void clear() {
        std::vector<std::unique_ptr<Chunk>>().swap(chunks_);
        std::vector<std::uint32_t>().swap(firstIds_);
        size_ = 0;
    }

private:
    // The chunk whose range holds the id: the last whose first id is not
    // above it, else the first. Only for a map that is not empty.
    std::size_t chunkIndexFor(std::uint32_t id) const {
        const auto after = std::upper_bound(firstIds_.begin(), firstIds_.end(), id);
        return after == firstIds_.begin() ? 0 : static_cast<std::size_t>(after - firstIds_.begin()) - 1;
    }
    const Chunk* chunkFor(std::uint32_t id) const {
        return chunks_.empty() ? nullptr : chunks_[chunkIndexFor(id)].get();
    }
    // An empty chunk at position c; every chunk but the last is never empty.
    void addChunk(std::size_t c) {
        auto chunk = std::make_unique_for_overwrite<Chunk>();
        firstIds_.reserve(firstIds_.size() + 1);
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c), std::move(chunk));
        firstIds_.insert(firstIds_.begin() + static_cast<std::ptrdiff_t>(c), 0);
    }
    // Moves the upper half of the full chunk c into a new chunk after it.
    void split(std::size_t c) {
        addChunk(c + 1);
        Chunk& full = *chunks_[c];
        Chunk& upper = *chunks_[c + 1];
        const std::uint32_t keep = kChunkEntries / 2;
        upper.count = full.count - keep;
        std::copy(full.ids + keep, full.ids + full.count, upper.ids);
        std::copy(full.records + keep, full.records + full.count, upper.records);
        full.count = keep;
        firstIds_[c + 1] = upper.ids[0];
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::uint32_t> firstIds_;  // each chunk's first id
    std::size_t size_ = 0;
};

}  // namespace qel::core::cppdb
