#include "core/cppdb/unit_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "core/debuginfo/unit_file.h"
#include "platform/system/temporary_files.h"

namespace qel::core::cppdb {

namespace fs = std::filesystem;
using qel::system::UniqueFd;

namespace {

constexpr std::size_t kUniqueChars = 6;  // mkdtemp's XXXXXX
// A failure told when even its text cannot be had: short enough for a
// string to hold without allocating.
constexpr const char* kOutOfMemory = "out of memory";

bool isUnitFileName(const char* name) {
    if (std::strlen(name) != 12 || std::strcmp(name + 8, ".tmp") != 0) return false;
    for (int i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes the unit files and the lock file of a folder, then the folder.
// A foreign file keeps the folder.
void emptyAndRemove(int parentFd, const char* folderName, int folderFd) {
    if (DIR* d = ::fdopendir(::dup(folderFd))) {
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d))
            if (isUnitFileName(e->d_name)) names.emplace_back(e->d_name);
        ::closedir(d);
        for (const std::string& n : names) ::unlinkat(folderFd, n.c_str(), 0);
    }
    ::unlinkat(folderFd, UnitStore::kLockName, 0);
    ::unlinkat(parentFd, folderName, AT_REMOVEDIR);
}

// The header and the payload in one call where the file takes them at once
// (a load saves hundreds of units); a short write goes on from where it
// stopped. False with errno set when a write fails.
bool writeUnitFile(int fd, std::span<const std::byte> header, std::span<const std::byte> payload) {
    iovec parts[2] = {{const_cast<std::byte*>(header.data()), header.size()},
                      {const_cast<std::byte*>(payload.data()), payload.size()}};
    iovec* next = parts;
    int count = payload.empty() ? 1 : 2;
    while (count > 0) {
        const ssize_t n = ::writev(fd, next, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        auto left = static_cast<std::size_t>(n);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<std::byte*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

}  // namespace

std::string UnitStore::fileName(std::uint32_t unitId) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x.tmp", unitId);
    return name;
}

std::string UnitStore::folderPrefix(const std::string& productName) {
    std::string prefix = "~";
    for (char c : productName)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') prefix += c;
    return prefix + "-";
}

void removeStaleUnitFolders(const fs::path& parent, const std::string& prefix) {
    UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd) return;
    DIR* d = ::fdopendir(::dup(parentFd.get()));
    if (!d) return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + kUniqueChars && name.compare(0, prefix.size(), prefix) == 0)
            candidates.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : candidates) {
        struct stat st {};
        if (::fstatat(parentFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        UniqueFd folder(::openat(parentFd.get(), name.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) continue;
        UniqueFd lock(::openat(folder.get(), UnitStore::kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!lock) continue;
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live database
        emptyAndRemove(parentFd.get(), name.c_str(), folder.get());
    }
}

bool UnitStore::open(const std::string& tempDir, const std::string& productName) {
    const fs::path parent = tempDir.empty() ? qel::system::temporaryFolder() : fs::path(tempDir);
    const std::string prefix = folderPrefix(productName);
    removeStaleUnitFolders(parent, prefix);
    std::string pattern = (parent / (prefix + std::string(kUniqueChars, 'X'))).string();
    if (!::mkdtemp(pattern.data())) {
        fail(pattern, errno);
        return false;
    }
    folder_ = pattern;
    dir_.reset(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir_)
        lock_.reset(::openat(dir_.get(), kLockName,
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!dir_ || !lock_ || ::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        lock_.reset();
        if (dir_) ::unlinkat(dir_.get(), kLockName, 0);
        dir_.reset();
        ::rmdir(pattern.c_str());
        folder_.clear();
        fail(pattern, error);
        return false;
    }
    return true;
}

UnitStore::~UnitStore() {
    if (!removing_) endWriter();
    removeFiles();
    for (std::thread& t : removers_) t.join();
    if (!dir_) return;
    ::unlinkat(dir_.get(), kLockName, 0);
    lock_.reset();
    dir_.reset();
    ::rmdir(folder_.c_str());
}

// Only then are the files to go known, and none is made after.
void UnitStore::endWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        removing_ = true;
    }
    work_.notify_all();
    if (writer_.joinable()) writer_.join();
    for (const auto& [id, saved] : saved_)
        if (saved.written) removals_.push_back(id);
}

// Each file is taken by one thread alone.
void UnitStore::removeFiles() {
    if (!dir_) return;
    for (std::size_t i; (i = nextRemoval_.fetch_add(1)) < removals_.size();)
        ::unlinkat(dir_.get(), fileName(removals_[i]).c_str(), 0);
}

void UnitStore::beginRemoval() {
    if (removing_) return;
    endWriter();
    // The unlinks of one folder overlap only in part: a few threads gain
    // what there is to gain, and a handful of files go sooner than a thread
    // is started.
    const std::size_t threads = std::min(kMaxRemovalThreads, removals_.size() / kMinThreadedRemovals);
    try {
        removers_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) removers_.emplace_back([this] { removeFiles(); });
    } catch (const std::exception&) {
        // Those started and the destructor remove the rest.
    }
}

void UnitStore::fail(const std::string& what, int error) {
    if (!failure_.empty()) return;
    try {
        failure_ = what + ": " + std::strerror(error);
    } catch (const std::bad_alloc&) {
        failure_ = kOutOfMemory;
    }
}

bool UnitStore::has(std::uint32_t unitId) const {
    std::lock_guard lock(mutex_);
    return saved_.count(unitId) != 0;
}

void UnitStore::hurry() const {
    hurried_ = true;
    work_.notify_one();
}

void UnitStore::waitDrained(std::unique_lock<std::mutex>& lock) const {
    if (drained()) return;
    hurry();
    // Each write ends, in success or failure, and settles its unit.
    settled_.wait(lock, [this] { return drained(); });
}

std::string UnitStore::failure() const {
    std::unique_lock lock(mutex_);
    waitDrained(lock);
    return failure_;
}

std::uint64_t UnitStore::fileBytes() const {
    std::unique_lock lock(mutex_);
    waitDrained(lock);
    return fileBytes_;
}

UnitBytes UnitStore::spareBuffer() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    UnitBytes spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

bool UnitStore::save(std::uint32_t unitId, UnitBytes payload) {
    std::unique_lock lock(mutex_);
    if (!dir_ || removing_ || !failure_.empty() || saved_.count(unitId)) return false;
    saved_[unitId].length = static_cast<std::uint32_t>(payload.size());
    if (!writer_.joinable()) {
        try {
            writer_ = std::thread([this] { writeLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: the file is written here and now.
            Pending unit{unitId, std::move(payload)};
            lock.unlock();
            const Outcome outcome = writeFile(unit);
            lock.lock();
            settle(unit, outcome);
            return outcome.error == 0;
        }
    }
    // Bounds the payloads held in memory; the writer takes one each write.
    if (queue_.size() >= kMaxPending) hurry();
    settled_.wait(lock, [this] { return queue_.size() < kMaxPending; });
    try {
        queue_.push_back(Pending{unitId, std::move(payload)});
    } catch (...) {
        saved_.erase(unitId);  // never to be waited for
        throw;
    }
    // A writer asleep is woken once a batch waits: a wake-up apiece would
    // cost the load a system call per unit.
    const bool wake = queue_.size() >= kWakeBatch || hurried_;
    lock.unlock();
    if (wake) work_.notify_one();
    return true;
}

void UnitStore::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Once awake the writer takes every unit there is.
        if (queue_.empty()) {
            hurried_ = false;
            work_.wait(lock, [this] {
                return stopping_ || queue_.size() >= kWakeBatch || (hurried_ && !queue_.empty());
            });
        }
        if (stopping_) {
            // Units not begun have no file: they were never saved.
            for (const Pending& unit : queue_) saved_.erase(unit.unitId);
            queue_.clear();
            settled_.notify_all();
            return;
        }
        Pending unit = std::move(queue_.front());
        queue_.pop_front();
        Outcome outcome;
        if (failure_.empty()) {
            writing_ = true;
            lock.unlock();
            outcome = writeFile(unit);
            lock.lock();
            writing_ = false;
        } else {
            outcome.error = ECANCELED;  // after a failure nothing more is written
        }
        settle(unit, outcome);
        try {
            if (spares_.size() < kMaxSpares) spares_.push_back(std::move(unit.payload));
        } catch (const std::bad_alloc&) {
            // The next unit grows a buffer of its own.
        }
        settled_.notify_all();
    }
}

void UnitStore::settle(const Pending& unit, const Outcome& outcome) {
    if (outcome.error != 0) {
        saved_.erase(unit.unitId);
        if (outcome.error == ECANCELED) return;
        try {
            fail((folder_ / fileName(unit.unitId)).string(), outcome.error);
        } catch (const std::bad_alloc&) {
            if (failure_.empty()) failure_ = kOutOfMemory;
        }
        return;
    }
    Saved& saved = saved_[unit.unitId];
    saved.checksum = outcome.checksum;
    saved.written = true;
    fileBytes_ += kUnitFileHeaderSize + unit.payload.size();
}

// Runs on the writer thread; touches nothing the caller's thread changes.
UnitStore::Outcome UnitStore::writeFile(const Pending& unit) const {
    Outcome outcome;
    const std::string name = fileName(unit.unitId);
    outcome.checksum = unitChecksum(unit.payload);
    const auto header = unitFileHeader(static_cast<std::uint32_t>(unit.payload.size()), outcome.checksum);
    const int fd = ::openat(dir_.get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        outcome.error = errno;
        return outcome;
    }
    errno = 0;
    // The header and the writer's own buffer go out as they lie: no framed
    // copy of the unit is made.
    const bool written = writeUnitFile(fd, header, unit.payload);
    int error = written ? 0 : errno;
    // The close is where a delayed write error shows.
    if (::close(fd) != 0 && error == 0) error = errno ? errno : EIO;
    if (!written || error != 0) {
        ::unlinkat(dir_.get(), name.c_str(), 0);
        outcome.error = error ? error : EIO;
    }
    return outcome;
}

std::optional<std::vector<char>> UnitStore::load(std::uint32_t unitId) {
    Saved saved;
    {
        std::unique_lock lock(mutex_);
        // A unit the writer still has is read once its write settled.
        const auto settled = [&] {
            const auto it = saved_.find(unitId);
            return it == saved_.end() || it->second.written;
        };
        if (!settled()) hurry();
        settled_.wait(lock, settled);
        const auto it = saved_.find(unitId);
        if (it == saved_.end() || !dir_ || removing_) return std::nullopt;
        saved = it->second;
    }
    ++reads_;
    UniqueFd fd(::openat(dir_.get(), fileName(unitId).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    const std::size_t expected = kUnitFileHeaderSize + saved.length;
    if (static_cast<std::uint64_t>(st.st_size) != expected) return std::nullopt;
    std::vector<std::byte> file(expected);
    std::size_t got = 0;
    while (got < expected) {
        const ssize_t n = ::read(fd.get(), file.data() + got, expected - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    // The header must be the one saved; decoding then checks the payload
    // against it, so the checksum is computed once.
    const auto header = unitFileHeader(saved.length, saved.checksum);
    if (!std::equal(header.begin(), header.end(), file.begin())) return std::nullopt;
    std::vector<char> payload;
    if (decodeUnitFile(file, payload) != UnitFileStatus::Ok) return std::nullopt;
    return payload;
}

}  // namespace qel::core::cppdb
