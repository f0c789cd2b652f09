/*
 * Reserves zeroed memory the size of the file and fills in ranges with positioned reads when
 * asked. The size is fixed at construction and bounds the later calls, and the descriptor stays
 * open until destruction because reads may come at any time. A range given back can be read again.
 */
#include "core/loaders/elf/elf_file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/loaders/load_error.h"
#include "platform/system/regular_file.h"

namespace qel::core::loaders {

ElfFileBytes::ElfFileBytes(const std::string& path) {
    std::string reason;
    fd_ = system::openRegularFile(path, reason).release();
    if (fd_ < 0) throw CLoadError(load_errors::kCannotOpen);
    struct stat status {};
    // The destructor doesn't run for a constructor that throws, so the descriptor is closed by
    // hand here.
    if (::fstat(fd_, &status) != 0) {
        ::close(fd_);
        throw CLoadError(load_errors::kCannotOpen);
    }
    size_ = static_cast<std::size_t>(status.st_size);
    // An empty file gets no area, since mapping zero bytes fails; data_ stays null.
    if (size_ == 0) return;
    // Anonymous pages are zero until written and take memory only then.
    void* area = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) {
        ::close(fd_);
        throw CLoadError(load_errors::kCannotOpen);
    }
    data_ = static_cast<std::uint8_t*>(area);
}

ElfFileBytes::~ElfFileBytes() {
    if (data_) ::munmap(data_, size_);
    ::close(fd_);
}

void ElfFileBytes::read(std::uint64_t offset, std::uint64_t size) {
    if (offset >= size_) return;
    const auto at = static_cast<std::size_t>(offset);
    // Clipped to the file: 20 bytes asked for at offset 90 of a 100-byte file read 10.
    readAt(at, data_ + at, static_cast<std::size_t>(size < size_ - offset ? size : size_ - offset));
}

void ElfFileBytes::readInto(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) throw CLoadError(load_errors::kWrongInformation);
    readAt(static_cast<std::size_t>(offset), out.data(), out.size());
}

void ElfFileBytes::readAt(std::size_t offset, std::uint8_t* out, std::size_t size) const {
    while (size > 0) {
        // A read may return fewer bytes than asked for, so the loop goes on from where it stopped.
        const ssize_t got = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CLoadError(load_errors::kCannotOpen);
        // The file ends before the size it had when opened.
        if (got == 0) throw CLoadError(load_errors::kWrongInformation);
        offset += static_cast<std::size_t>(got);
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

void ElfFileBytes::forget(std::uint64_t offset, std::uint64_t size) {
    if (offset >= size_ || size == 0) return;
    const std::uint64_t end = size < size_ - offset ? offset + size : size_;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // Pages shared with a neighbouring range stay: it may still be in use.
    const std::uint64_t first = (offset + page - 1) / page * page;
    // With 4096-byte pages, 10000 bytes from 5000 in a longer file end at 15000 and give 8192 to
    // 12288, one page. Only at the file's end is the last page rounded up, as no other range
    // follows it.
    const std::uint64_t last = end == size_ ? (end + page - 1) / page * page : end / page * page;
    if (first >= last) return;
    // Private anonymous pages: advice to drop them cannot fail on a mapped range.
    ::madvise(data_ + first, static_cast<std::size_t>(last - first), MADV_DONTNEED);
}

}  // namespace qel::core::loaders
