// A unit read back into one buffer. Records are re-linked where they lie:
// their texts point into the buffer and the record objects live in storage
// the image owns, so everything a unit's records hold goes when the image
// goes. Every read is checked against the buffer; the first failed check
// stops the read and is kept as the reason. Nothing read from the buffer is
// used as a pointer or trusted as a size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/portable_types.h"

// A fixed part taken from the image: its bytes and its offset.
class UnitFixedPart {
public:
    UnitFixedPart(const char* bytes, std::size_t size, std::uint32_t offset)
        : bytes_(bytes), size_(size), offset_(offset) {}
    // Out-of-range offsets read as 0; callers only use offsets of their layout.
    std::uint32_t word(std::size_t at) const;
    std::uint8_t byte(std::size_t at) const;
    std::uint32_t offset() const { return offset_; }
    std::size_t size() const { return size_; }

private:
    const char* bytes_;
    std::size_t size_;
    std::uint32_t offset_;
};

class QEL_EXPORT UnitImage {
public:
    explicit UnitImage(std::vector<char> payload);
    ~UnitImage();
    UnitImage(const UnitImage&) = delete;
    UnitImage& operator=(const UnitImage&) = delete;

    bool readU32(std::uint32_t& value);
    // Takes a text where it lies; fails when no zero ends it inside the buffer.
    bool readText(const char*& text);
    // A fixed part's name word is the offset of its text, which must lie
    // exactly at the read position once the fixed part is taken.
    bool checkNameWord(std::uint32_t nameWord);
    // The next fixed part of exactly size bytes, checked for its class word.
    bool takeFixed(std::size_t size, std::uint32_t expectedClass, UnitFixedPart& part);
    bool takeFixed(std::size_t size, std::span<const std::uint32_t> acceptedClasses,
                   UnitFixedPart& part);
    // A count of entries each at least minEntrySize bytes long; fails when the
    // rest of the buffer cannot hold that many.
    bool readCount(std::size_t minEntrySize, std::uint32_t& count);

    bool fail(std::string reason);
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    std::size_t position() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }
    bool atEnd() const { return pos_ == bytes_.size(); }
    bool contains(const void* p) const;

    // Builds one record in the image's own storage. The image releases what
    // the record re-linked and destroys the record when it is destroyed.
    template <class T, class... Args>
    T* emplace(Args&&... args) {
        void* storage = storageFor(sizeof(T), alignof(T));
        T* record = ::new (storage) T(std::forward<Args>(args)...);
        try {
            owned_.push_back(Owned{record, &releaseThunk<T>, &destroyThunk<T>});
        } catch (...) {
            record->~T();
            throw;
        }
        return record;
    }

private:
    struct Owned {
        void* record;
        void (*release)(void*);
        void (*destroy)(void*);
    };
    template <class T>
    static void releaseThunk(void* p) {
        if constexpr (requires(T* t) { t->ReleaseInPlace(); }) static_cast<T*>(p)->ReleaseInPlace();
    }
    template <class T>
    static void destroyThunk(void* p) {
        static_cast<T*>(p)->~T();
    }
    void* storageFor(std::size_t size, std::size_t align);

    std::vector<char> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    std::string error_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::vector<Owned> owned_;
};
