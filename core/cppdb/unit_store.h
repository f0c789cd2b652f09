// Where the on-demand database keeps its unit files: one private folder per
// database, "~<product>-XXXXXX" (made by mkdtemp, mode 0700) under the
// temporary folder, holding a lock file that stays locked while the database
// lives and one file "%08x.tmp" per saved unit. Files are made exclusively,
// never through a link, and read back only when they are still our regular
// file with the length and checksum they were saved with.
//
// The files are made by a writer thread of the store's own, so that a load
// goes on reading the next units while their files are written: a save
// hands the payload over and returns, and the writer wakes for a few units
// at a time. A unit read back before its file is written is waited for;
// failure() waits for every write handed over, so that a write that failed
// is never taken for one that succeeded. Whoever waits has the writer take
// what it holds at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/debuginfo/unit_writer.h"
#include "platform/system/unique_fd.h"

namespace qel::core::cppdb {

class UnitStore {
public:
    UnitStore() = default;
    UnitStore(const UnitStore&) = delete;
    UnitStore& operator=(const UnitStore&) = delete;
    // Ends the writer (a write under way is finished, those not begun are
    // dropped), then deletes the unit files, the lock file and the folder.
    ~UnitStore();

    // Ends the writer as the destructor does and starts deleting the unit
    // files on threads of their own, so that the owner frees its memory
    // meanwhile; the destructor deletes what is left beside those threads.
    // No unit is saved or read back after.
    void beginRemoval();

    // Makes the folder under tempDir (empty: the platform's temporary
    // folder), after removing what crashed runs of this user left there.
    // False, with failure() naming folder and reason, when it cannot be made.
    bool open(const std::string& tempDir, const std::string& productName);

    // Hands the unit's payload to the writer, which makes the unit's file.
    // A unit id already saved is refused, and so is every save once a write
    // failed; a failed write or close removes the partial file and is kept
    // as failure(). While kMaxPending payloads wait, a save waits for the
    // writer to take one.
    bool save(std::uint32_t unitId, UnitBytes payload);
    // Saved or being written.
    bool has(std::uint32_t unitId) const;
    // The payload saved for the unit, when its file is still the one saved.
    std::optional<std::vector<char>> load(std::uint32_t unitId);
    // A payload buffer the writer is done with, its room kept for the next
    // unit; empty when there is none.
    UnitBytes spareBuffer();

    // After the writes handed over so far: why the folder could not be made
    // or the first write that failed (path and reason); empty while all is
    // well.
    std::string failure() const;
    const std::filesystem::path& folder() const { return folder_; }
    // The bytes of the unit files written, once the writes handed over are.
    std::uint64_t fileBytes() const;
    // Unit files read so far (tests see whether a query touched the disk).
    std::size_t reads() const { return reads_; }

    static std::string fileName(std::uint32_t unitId);
    // "~<product>-" with the product cut to letters, digits, "_" and "-".
    static std::string folderPrefix(const std::string& productName);
    static constexpr const char* kLockName = "lock";
    static constexpr std::size_t kMaxPending = 8;
    // Units that wake the writer when no one waits for it.
    static constexpr std::size_t kWakeBatch = 4;
    // The writer gives back a batch at a time: more spares would only hold
    // memory.
    static constexpr std::size_t kMaxSpares = kWakeBatch;
    // Files each removing thread is started for, and the most threads.
    static constexpr std::size_t kMinThreadedRemovals = 16;
    static constexpr std::size_t kMaxRemovalThreads = 3;

private:
    struct Saved {
        std::uint32_t length = 0;
        std::uint32_t checksum = 0;
        bool written = false;  // false while the writer has it
    };
    struct Pending {
        std::uint32_t unitId;
        UnitBytes payload;
    };
    // The file, or the error that kept it from being made whole.
    struct Outcome {
        std::uint32_t checksum = 0;
        int error = 0;
    };
    // Callers hold mutex_.
    void fail(const std::string& what, int error);
    void settle(const Pending& unit, const Outcome& outcome);
    bool drained() const { return queue_.empty() && !writing_; }
    void waitDrained(std::unique_lock<std::mutex>& lock) const;
    // Has the writer take what it holds without waiting for a batch.
    void hurry() const;

    Outcome writeFile(const Pending& unit) const;
    void writeLoop();
    void endWriter();
    void removeFiles();

    std::filesystem::path folder_;
    qel::system::UniqueFd dir_;
    qel::system::UniqueFd lock_;
    std::size_t reads_ = 0;  // the caller's thread only

    mutable std::mutex mutex_;
    // Signalled when a batch of units is handed over, a caller waits for
    // the writer or the writer is to end.
    mutable std::condition_variable work_;
    // Signalled when the writer settled a unit.
    mutable std::condition_variable settled_;
    std::map<std::uint32_t, Saved> saved_;
    std::deque<Pending> queue_;
    std::vector<UnitBytes> spares_;
    bool writing_ = false;
    mutable bool hurried_ = false;  // a caller waits: no batch is waited for
    bool stopping_ = false;
    std::string failure_;
    std::uint64_t fileBytes_ = 0;
    std::thread writer_;  // started by the first save

    // Once the writer ended: the units whose files are to go, the next one
    // to take (by any thread) and the threads that help.
    bool removing_ = false;
    std::vector<std::uint32_t> removals_;
    std::atomic<std::size_t> nextRemoval_{0};
    std::vector<std::thread> removers_;
};

// Removes, under parent, every folder of this user named prefix + six
// characters whose lock file nobody holds: what a run that crashed left.
// A folder whose lock is held belongs to a live database and stays.
void removeStaleUnitFolders(const std::filesystem::path& parent, const std::string& prefix);

}  // namespace qel::core::cppdb
