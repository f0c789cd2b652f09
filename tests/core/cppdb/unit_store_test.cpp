// The unit folder and files of the on-demand database against the real file
// system: modes, links planted where a unit file will go, files changed
// behind the database's back, and folders left by runs that crashed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/cppdb/unit_store.h"
#include "platform/system/temporary_files.h"
#include "tests/support/child_end.h"

namespace {

namespace fs = std::filesystem;
using qel::core::cppdb::UnitStore;

UnitBytes payload(std::size_t size, std::uint8_t seed) {
    UnitBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::byte(static_cast<std::uint8_t>(seed + i));
    return bytes;
}

std::vector<char> asChars(const UnitBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()),
            reinterpret_cast<const char*>(bytes.data()) + bytes.size()};
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs body in a child process, which SIGALRM ends when body has not
// returned within kChildSeconds, and whose files may grow to `limit` bytes,
// a write past it failing with EFBIG instead of a signal. The child's exit
// status (10: the limit could not be set), kTimedOut when its time ran out,
// -1 when it ended otherwise.
constexpr unsigned kChildSeconds = 60;
constexpr int kTimedOut = -2;
template <typename Body>
int inChild(Body body, rlim_t limit = RLIM_INFINITY) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(kChildSeconds);
        const rlimit bound{limit, limit};
        if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(10);
        _exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return kTimedOut;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UnitStoreTest : public ::testing::Test {
protected:
    qel::system::TemporaryFolder temp_{"qelvar_unitstore_"};
};

TEST_F(UnitStoreTest, SavedUnitsReadBackWhileTheirFilesAreUnchanged) {
    UnitStore store;
    ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
    const auto one = payload(100, 1), two = payload(300, 2);
    ASSERT_TRUE(store.save(1, one));
    ASSERT_TRUE(store.save(2, two));
    EXPECT_FALSE(store.save(2, one));  // never over a saved unit
    EXPECT_EQ(store.load(1), asChars(one));
    EXPECT_EQ(store.load(2), asChars(two));
    EXPECT_FALSE(store.load(3));
    EXPECT_EQ(store.fileBytes(), 100u + 300u + 2 * 16u);
}

// Each row damages unit 1's file in one way; the unit is then not found.
TEST_F(UnitStoreTest, ADamagedOrReplacedUnitFileIsNotRead) {
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& folder);
    };
    const Damage damages[] = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f / "00000001.tmp", 60); }},
        {"flipped byte",
         [](const fs::path& f) {
             std::fstream file(f / "00000001.tmp", std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(40);
             file.put('\x7F');
         }},
        {"another unit's file",
         [](const fs::path& f) {
             fs::copy_file(f / "00000002.tmp", f / "00000001.tmp", fs::copy_options::overwrite_existing);
         }},
        {"a link to a copy",
         [](const fs::path& f) {
             fs::copy_file(f / "00000001.tmp", f / "copy");
             fs::remove(f / "00000001.tmp");
             fs::create_symlink(f / "copy", f / "00000001.tmp");
         }},
        {"removed", [](const fs::path& f) { fs::remove(f / "00000001.tmp"); }},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::remove(f / "00000001.tmp");
             fs::create_directory(f / "00000001.tmp");
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        UnitStore store;
        ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
        ASSERT_TRUE(store.save(1, payload(100, 1)));
        ASSERT_TRUE(store.save(2, payload(100, 9)));
        ASSERT_EQ(store.failure(), "");  // both files written
        d.apply(store.folder());
        EXPECT_FALSE(store.load(1));
        EXPECT_TRUE(store.load(2));
        fs::remove(store.folder() / "copy");
        fs::remove(store.folder() / "00000001.tmp");
    }
}

TEST_F(UnitStoreTest, ALinkOrFilePlantedAtTheNextUnitsNameIsNeverWrittenThrough) {
    const fs::path victim = temp_.path() / "victim";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "file");
        UnitStore store;
        ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
        ASSERT_TRUE(store.save(1, payload(10, 1)));
        writeFile(victim, "keep me");
        const fs::path planted = store.folder() / "00000002.tmp";
        if (link)
            fs::create_symlink(victim, planted);
        else
            writeFile(planted, "planted");
        store.save(2, payload(10, 2));
        EXPECT_NE(store.failure().find("00000002.tmp"), std::string::npos) << store.failure();
        EXPECT_FALSE(store.load(2));
        EXPECT_EQ(readFile(victim), "keep me");
        if (!link) {
            EXPECT_EQ(readFile(planted), "planted");
        }
        // After a failed write nothing more is written.
        EXPECT_FALSE(store.save(3, payload(10, 3)));
        EXPECT_FALSE(fs::exists(store.folder() / "00000003.tmp"));
        fs::remove(planted);
    }
}

TEST_F(UnitStoreTest, AFolderThatCannotBeMadeIsReportedWithItsPath) {
    UnitStore store;
    EXPECT_FALSE(store.open((temp_.path() / "missing").string(), "Qelvar"));
    EXPECT_NE(store.failure().find("missing/~Qelvar-"), std::string::npos) << store.failure();
    EXPECT_FALSE(store.save(1, payload(4, 1)));
}

TEST_F(UnitStoreTest, EverythingGoesWithTheStoreButAForeignFile) {
    fs::path folder;
    {
        UnitStore store;
        ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
        folder = store.folder();
        ASSERT_TRUE(store.save(1, payload(10, 1)));
    }
    EXPECT_FALSE(fs::exists(folder));
    {
        UnitStore store;
        ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
        folder = store.folder();
        writeFile(folder / "notes.txt", "mine");
    }
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder / "lock"));
}

// Each unit is read back right after it is handed over, while the writer is
// still at a large unit saved just before it or holds too few units to wake
// for: the read waits for its own file and gets the bytes saved, and so
// does failure(). Then more units than the writer holds at once, read back
// last to first. In a child whose time is bounded: a wait that never ends
// fails the case.
TEST_F(UnitStoreTest, AUnitReadBackWhileItsFileIsBeingWrittenIsTheOneSaved) {
    constexpr std::size_t kLarge = 16u << 20;
    const fs::path parent = temp_.path();
    const int status = inChild([&] {
        UnitStore store;
        if (!store.open(parent, "Qelvar")) return 11;
        std::uint32_t id = 1;
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{100000}}) {
            auto large = payload(kLarge, static_cast<std::uint8_t>(id));
            const auto small = payload(size, static_cast<std::uint8_t>(id + 1));
            if (!store.save(id, std::move(large)) || !store.save(id + 1, small)) return 12;
            if (store.load(id + 1) != asChars(small)) return 13;
            id += 2;
        }
        if (!store.save(id, payload(10, 1)) || store.failure() != "") return 14;
        if (!fs::exists(store.folder() / UnitStore::fileName(id++))) return 15;
        const std::uint32_t first = id;
        for (; id < first + 3 * UnitStore::kMaxPending; ++id)
            if (!store.save(id, payload(1000 + id, static_cast<std::uint8_t>(id)))) return 16;
        for (std::uint32_t back = id - 1; back >= first; --back)
            if (store.load(back) != asChars(payload(1000 + back, static_cast<std::uint8_t>(back)))) return 17;
        if (store.failure() != "" || store.load(1) != asChars(payload(kLarge, 1))) return 18;
        return 0;
    });
    EXPECT_EQ(status, 0) << "-2 a wait that never ended, 11 open, 12 a save, 13 a unit read back behind a large "
                            "one, 14 failure() with one unit held, 15 that unit's file, 16 a save of many, 17 one of "
                            "them read back, 18 the large unit";
    EXPECT_TRUE(fs::is_empty(parent));
}

// A write fails while units saved after it wait for the writer (the size
// limit of a child process stops it): failure() tells that unit's path and
// reason once every unit handed over is settled; the units after it get no
// file and are not read back, later saves are refused, and the store's end
// leaves nothing.
TEST_F(UnitStoreTest, AWriteThatFailsWithUnitsWaitingIsToldAndTheUnitsAfterItGetNoFile) {
    constexpr std::size_t kLimit = 1u << 20;
    constexpr std::uint32_t kAfter = 3 * UnitStore::kMaxPending;
    const fs::path parent = temp_.path();
    const int status = inChild([&] {
        fs::path folder;
        {
            UnitStore store;
            if (!store.open(parent, "Qelvar")) return 11;
            folder = store.folder();
            if (!store.save(1, payload(1000, 1)) || !store.save(2, payload(2 * kLimit, 2))) return 12;
            for (std::uint32_t id = 3; id < 3 + kAfter; ++id) store.save(id, payload(1000, 3));
            const std::string name = (folder / UnitStore::fileName(2)).string();
            if (store.failure() != name + ": " + std::strerror(EFBIG)) return 13;
            if (store.load(1) != asChars(payload(1000, 1))) return 14;
            for (std::uint32_t id = 2; id < 3 + kAfter; ++id)
                if (store.has(id) || store.load(id) || fs::exists(folder / UnitStore::fileName(id))) return 15;
            if (store.save(3 + kAfter, payload(10, 4))) return 16;
        }
        return fs::exists(folder) ? 17 : 0;
    }, kLimit);
    EXPECT_EQ(status, 0) << "10 limit, 11 open, 12 a save refused before any failed, 13 the failure text, 14 the "
                            "unit before it, 15 a unit from the failed one on kept, 16 a save after the failure, "
                            "17 the folder left";
    EXPECT_TRUE(fs::is_empty(parent));
}

// The folder goes while the store lives: the next write fails naming its
// file and why, nothing is read back and the store's end leaves nothing.
TEST_F(UnitStoreTest, AFolderRemovedUnderTheStoreFailsItsWritesAndLeavesNothing) {
    {
        UnitStore store;
        ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
        ASSERT_TRUE(store.save(1, payload(100, 1)));
        ASSERT_EQ(store.failure(), "");
        fs::remove_all(store.folder());
        for (std::uint32_t id = 2; id < 6; ++id) store.save(id, payload(100, 2));
        EXPECT_EQ(store.failure(), (store.folder() / UnitStore::fileName(2)).string() + ": " + std::strerror(ENOENT));
        EXPECT_FALSE(store.load(1));
        EXPECT_FALSE(store.load(3));
        EXPECT_FALSE(store.save(6, payload(100, 6)));
    }
    EXPECT_TRUE(fs::is_empty(temp_.path()));
}

// The store ends while its writer still has units: what the writer made
// goes, what it had not begun is never made, and the folder goes.
TEST_F(UnitStoreTest, AStoreEndedWithUnitsStillToWriteLeavesNothing) {
    // Copied faster than written: the writer stays behind.
    const auto unit = payload(1u << 20, 5);
    for (const std::size_t units : {std::size_t{1}, UnitStore::kMaxPending, 4 * UnitStore::kMaxPending}) {
        SCOPED_TRACE(units);
        fs::path folder;
        {
            UnitStore store;
            ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
            folder = store.folder();
            for (std::uint32_t id = 1; id <= units; ++id) ASSERT_TRUE(store.save(id, unit));
        }
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::is_empty(temp_.path()));
    }
}

// Removal begun while the owner frees its memory: from then on nothing is
// saved or read back, and once the store is gone nothing is left, whether no
// thread, one or the most threads helped with the files.
TEST_F(UnitStoreTest, AStoreWhoseRemovalBeganKeepsNothingAndLeavesNothing) {
    constexpr std::size_t kMin = UnitStore::kMinThreadedRemovals;
    constexpr std::size_t kMost = UnitStore::kMaxRemovalThreads * kMin;
    for (const std::size_t units : {std::size_t{0}, std::size_t{1}, kMin - 1, kMin, kMost, 20 * kMost}) {
        SCOPED_TRACE(units);
        fs::path folder;
        {
            UnitStore store;
            ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
            folder = store.folder();
            for (std::uint32_t id = 1; id <= units; ++id) ASSERT_TRUE(store.save(id, payload(100, 1)));
            store.beginRemoval();
            EXPECT_FALSE(store.save(units + 1, payload(100, 2)));
            EXPECT_FALSE(store.load(1));
            store.beginRemoval();  // once is enough
        }
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::is_empty(temp_.path()));
    }
}

// A folder as a run that crashed leaves it: unit files and a lock file.
fs::path plantFolder(const fs::path& parent, const std::string& name) {
    const fs::path folder = parent / name;
    fs::create_directory(folder);
    writeFile(folder / "lock", "");
    writeFile(folder / "00000001.tmp", "x");
    return folder;
}

TEST_F(UnitStoreTest, FoldersOfCrashedRunsGoAndThoseOfLiveOnesStay) {
    const fs::path stale = plantFolder(temp_.path(), "~Qelvar-aaaaaa");
    const fs::path live = plantFolder(temp_.path(), "~Qelvar-bbbbbb");
    const fs::path otherProduct = plantFolder(temp_.path(), "~Other-cccccc");
    const fs::path noLock = temp_.path() / "~Qelvar-dddddd";
    fs::create_directory(noLock);
    const int held = ::open((live / "lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    UnitStore store;
    ASSERT_TRUE(store.open(temp_.path(), "Qelvar"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live / "00000001.tmp"));
    EXPECT_TRUE(fs::exists(otherProduct / "00000001.tmp"));
    EXPECT_TRUE(fs::exists(noLock));
    ::close(held);
}

TEST_F(UnitStoreTest, AKilledRunsFolderIsRemovedByTheNextRun) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        UnitStore store;
        if (store.open(temp_.path(), "Qelvar") && store.save(1, payload(64, 1)) && store.failure().empty()) {
            const std::string folder = store.folder().string();
            if (::write(channel[1], folder.data(), folder.size()) < 0) ::_exit(2);
        }
        ::close(channel[1]);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ::close(channel[1]);
    char buffer[4096];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    ::close(channel[0]);
    const auto end = qel::test::waitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    const int status = end.status;
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(n, 0);
    const fs::path left(std::string(buffer, static_cast<std::size_t>(n)));
    ASSERT_TRUE(fs::exists(left / "00000001.tmp"));

    UnitStore next;
    ASSERT_TRUE(next.open(temp_.path(), "Qelvar"));
    EXPECT_FALSE(fs::exists(left));
}

// A file may take only part of a unit (here the size limit of the process
// stops it): the write goes on from where it stopped and, when the rest
// cannot go, the unit is refused with its file's path and reason, no partial
// file stays and no later unit is saved. Payloads up to the limit, the empty
// one too, are saved whole. Run in a child, so that the limit is its own.
TEST_F(UnitStoreTest, AUnitTheFileCannotTakeWholeIsRefusedAndLeavesNoFile) {
    constexpr std::size_t kHeader = 16;
    constexpr std::size_t kLimit = 4096 + 10;  // a payload fits up to 4080 bytes
    const fs::path folder = temp_.path();
    const int status = inChild([&] {
        UnitStore store;
        if (!store.open(folder, "Qelvar")) return 11;
        const auto fits = payload(kLimit - kHeader, 3), empty = payload(0, 0), over = payload(kLimit - kHeader + 1, 4);
        if (!store.save(1, fits) || store.load(1) != asChars(fits)) return 12;
        if (!store.save(2, empty) || store.load(2) != asChars(empty)) return 13;
        store.save(3, over);  // one byte past the limit
        const std::string name = (fs::path(store.folder()) / UnitStore::fileName(3)).string();
        if (store.failure() != name + ": " + std::strerror(EFBIG)) return 15;
        if (store.has(3) || store.load(3)) return 14;
        if (fs::exists(name)) return 16;
        if (store.save(4, empty)) return 17;
        if (store.fileBytes() != kLimit + kHeader) return 18;
        return 0;
    }, kLimit);
    EXPECT_EQ(status, 0) << "10 limit, 11 open, 12 a unit up to the limit, 13 the empty unit, 14 the unit past it "
                            "kept, 15 its failure text, 16 its file left, 17 a unit saved after the failure, 18 the "
                            "bytes counted";
}

}  // namespace
