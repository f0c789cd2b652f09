#include "platform/system/read_lock.h"

#include "platform/system/bounded_file_reader.h"
#include "platform/system/lock_file.h"
#include "platform/system/lock_holder.h"
#include "platform/system/write_target.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace qel::system {
namespace {

constexpr auto kReaderRetryPause = std::chrono::milliseconds(1);
// Tries at a copy that two reads agree on, a millisecond apart.
constexpr int kSteadyTries = 50;

using FileId = std::pair<dev_t, ino_t>;

// A file's change time tells the file from a later one given its number
// once it is gone.
using ChangeTime = std::pair<time_t, long>;

// The files this process found kept locked past a whole wait, by another
// program or by a writer of this program that does not go on (a stopped
// process), and the writers' lock files found kept that long.
struct Mark {
    ChangeTime changed;
    bool byWriter = false;  // by a writer of this program
};
struct KeptLocks {
    std::mutex guard;
    std::map<FileId, Mark> files;
    std::map<FileId, ChangeTime> writerLocks;
};

KeptLocks& keptLocks() {
    static KeptLocks kept;
    return kept;
}

FileId idOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }
ChangeTime changeTimeOf(const struct stat& status) { return {status.st_ctim.tv_sec, status.st_ctim.tv_nsec}; }

bool isMarked(const struct stat& status) {
    KeptLocks& kept = keptLocks();
    const std::lock_guard lock(kept.guard);
    const auto found = kept.files.find(idOf(status));
    return found != kept.files.end() && found->second.changed == changeTimeOf(status);
}

// True when the file was not marked yet as kept by another program.
bool mark(const struct stat& status, bool byWriter) {
    KeptLocks& kept = keptLocks();
    const std::lock_guard lock(kept.guard);
    const Mark now{changeTimeOf(status), byWriter};
    const auto [at, added] = kept.files.try_emplace(idOf(status), now);
    if (added) return !byWriter;
    const bool newlyElsewhere = !byWriter && (at->second.changed != now.changed || at->second.byWriter);
    if (at->second.changed != now.changed || !byWriter) at->second = now;
    return newlyElsewhere;
}

void forget(const struct stat& status) {
    KeptLocks& kept = keptLocks();
    const std::lock_guard lock(kept.guard);
    kept.files.erase(idOf(status));
}

std::optional<struct stat> statusOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status;
}

bool nameLeadsToHeldFile(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

ConsistentRead failed(int error, std::string reason) { return ConsistentRead{std::nullopt, false, error, std::move(reason), false, {}}; }

// The whole file from its start, through a descriptor of its own so that
// `fd` stays open (and keeps any lock it holds).
ConsistentRead readFromStart(int fd, const std::filesystem::path& path, std::uint64_t maxBytes) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return failed(errno, std::strerror(errno));
    UniqueFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!own) return failed(errno, std::strerror(errno));
    BoundedFileReader reader(FileForReading{std::move(own), 0, {}}, path, maxBytes);
    auto text = reader.readAll();
    if (!text) return failed(reader.error() != 0 ? reader.error() : EIO, reader.reason());
    return ConsistentRead{std::move(text), false, 0, {}, false, {}};
}

bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A copy of a file read without its lock: two reads that agree, the file's
// size and times as they were before the first. Nothing once the name
// leads to another file: that one is the file to read.
std::optional<ConsistentRead> readSteadily(int fd, const std::filesystem::path& path, std::uint64_t maxBytes) {
    for (int attempt = 0; attempt < kSteadyTries; ++attempt) {
        struct stat before {};
        struct stat after {};
        if (::fstat(fd, &before) != 0) return failed(errno, std::strerror(errno));
        ConsistentRead first = readFromStart(fd, path, maxBytes);
        if (!first.text) return first;
        ConsistentRead second = readFromStart(fd, path, maxBytes);
        if (!second.text) return second;
        if (::fstat(fd, &after) != 0) return failed(errno, std::strerror(errno));
        if (!nameLeadsToHeldFile(fd, path)) return std::nullopt;
        if (sameState(before, after) && *first.text == *second.text) return first;
        std::this_thread::sleep_for(kReaderRetryPause);
    }
    return failed(EWOULDBLOCK, "another program keeps " + path.string() + " locked while it changes");
}

std::filesystem::path writerLockOf(const std::filesystem::path& path) {
    int error = 0;
    auto lockPath = writeTarget(path, error);
    if (error != 0) return {};
    return lockPath += ".lock";
}

enum class WriterLock {
    Free,       // no writer of this program is at work
    Held,       // one is
    Outwaited,  // one has kept it past a whole wait already, and still does
};

// A writer of this program holds the lock file beside the file the write
// lands in (lock_file.h) from before it takes the file's lock to after it
// lets go: a file lock kept past the patience while that is held is a
// writer's that has not had the processor or the disk for a while (a busy
// machine), not another program's. A lock file left by a writer that died
// is not held.
WriterLock writerLockState(const std::filesystem::path& lockPath) {
    if (lockPath.empty()) return WriterLock::Free;
    std::string reason;
    const UniqueFd fd = openRegularFile(lockPath, reason, O_RDONLY | O_NOFOLLOW);
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0) return WriterLock::Free;
    if (lockDescriptor(fd.get(), LOCK_SH | LOCK_NB) == 0) {
        lockDescriptor(fd.get(), LOCK_UN);
        return WriterLock::Free;
    }
    if (errno != EWOULDBLOCK) return WriterLock::Free;
    KeptLocks& kept = keptLocks();
    const std::lock_guard lock(kept.guard);
    const auto found = kept.writerLocks.find(idOf(status));
    return found != kept.writerLocks.end() && found->second == changeTimeOf(status) ? WriterLock::Outwaited
                                                                                     : WriterLock::Held;
}

}  // namespace

bool writerLockOutwaited(const std::filesystem::path& lockPath) {
    return writerLockState(lockPath) == WriterLock::Outwaited;
}

void markWriterLockOutwaited(const std::filesystem::path& lockPath) {
    const auto status = statusOf(lockPath);
    if (!status) return;
    KeptLocks& kept = keptLocks();
    const std::lock_guard lock(kept.guard);
    kept.writerLocks[idOf(*status)] = changeTimeOf(*status);
}

bool lockKeptElsewhere(const std::filesystem::path& path) {
    const auto status = statusOf(path);
    return status && isMarked(*status);
}

bool markLockKeptElsewhere(const std::filesystem::path& path) {
    const auto status = statusOf(path);
    return status && mark(*status, false);
}

void forgetLockKeptElsewhere(const std::filesystem::path& path) {
    if (const auto status = statusOf(path)) forget(*status);
}

ConsistentRead readConsistently(const std::filesystem::path& path, std::uint64_t maxBytes,
                                std::chrono::milliseconds wait) {
    const auto start = std::chrono::steady_clock::now();
    const auto patienceEnd = start + std::min(wait, kKeptLockPatience);
    const auto waitEnd = start + wait;
    const auto writerLock = writerLockOf(path);
    for (;;) {
        FileForReading opened = openRegularFile(path);
        if (!opened) {
            if (opened.error == ENOENT) return ConsistentRead{std::string(), true, ENOENT, std::move(opened.reason), false, {}};
            return failed(opened.error, std::move(opened.reason));
        }
        const int fd = opened.fd.get();
        struct stat status {};
        if (::fstat(fd, &status) != 0) return failed(errno, std::strerror(errno));
        if (lockDescriptor(fd, LOCK_SH | LOCK_NB) == 0) {
            // Replaced while this reader came to it: the new file is the one to read.
            if (!nameLeadsToHeldFile(fd, path)) continue;
            return readFromStart(fd, path, maxBytes);
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) return readFromStart(fd, path, maxBytes);  // no locks here
        const auto now = std::chrono::steady_clock::now();
        const bool marked = isMarked(status);
        const auto writer = !marked && now >= patienceEnd ? writerLockState(writerLock) : WriterLock::Free;
        const bool writing = writer == WriterLock::Held;
        const auto until = writing ? waitEnd : patienceEnd;
        if (!marked && writer != WriterLock::Outwaited && now < until) {
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kReaderRetryPause, until - now));
            continue;
        }
        // Kept past any writer's time: by a program that writes nothing. A
        // writer of this program kept past the whole wait (a stopped
        // process) is read past as well, and is nobody to name; from then
        // on neither is waited for again while it keeps its locks. A wait
        // shorter than the patience proves nothing of a writer.
        const bool byWriter = writing || writer == WriterLock::Outwaited;
        if (writing && wait >= kKeptLockPatience) markWriterLockOutwaited(writerLock);
        const bool first = !marked && (!byWriter || wait >= kKeptLockPatience) && mark(status, byWriter);
        // Looked up while the file is still open: the holder is found by it.
        const std::string keptBy = first ? holderNamed(fd) : std::string();
        std::optional<ConsistentRead> read = readSteadily(fd, path, maxBytes);
        if (!read) continue;
        read->keptLockFound = first;
        read->keptBy = keptBy;
        return std::move(*read);
    }
}

}  // namespace qel::system
