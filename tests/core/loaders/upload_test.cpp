/*
 * Checks the three upload writers against a made-up target memory: a writer reads it and makes a
 * file, which the matching reader then loads again or the test inspects record by record. The
 * memory's bytes follow from their addresses, so the expected content is computed without asking
 * it. Small dispatch helpers pick writer and reader by format, which lets one test body run for
 * each format. Failures are judged by the shared error state. A full disk is played by a file-size
 * limit, whose signal sets a static flag that the memory looks at on its next read.
 */
#include "core/loaders/binary_reader.h"
#include "core/loaders/binary_writer.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/intel_hex_writer.h"
#include "core/loaders/srecord_reader.h"
#include "core/loaders/srecord_writer.h"
#include "core/target/error_state.h"
#include "loader_test_support.h"
#include "tests/support/file_write_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

namespace qel::core::loaders {
namespace {

using test::ByteMap;
using test::LoaderTest;
using ::testing::HasSubstr;

// Target memory with a recognisable pattern everywhere, and optionally one
// address that cannot be read, as a target layer reports it.
class PatternMemory final : public MemorySource {
public:
    // The shifted terms keep the pattern from repeating every 256 bytes, since 256 * 31 is 0 in a
    // byte. Addresses 0x100 apart differ by 7, or by 8 where the step carries into the next 64K,
    // and addresses 0x10000 apart differ by 1. So at(0x1000) is 0x70, at(0x1001) is 0x8F, and data
    // put into the wrong page shows.
    static std::uint8_t at(std::uint32_t address) {
        return static_cast<std::uint8_t>(address * 31 + (address >> 8) * 7 + (address >> 16));
    }
    // Counts the call and its bytes before anything can fail, so a refused read is counted too.
    // The bytes ahead of the failing address are already in the buffer when it returns false.
    bool read(std::uint32_t address, std::span<std::uint8_t> out) override {
        ++reads;
        bytesRead += out.size();
        // Looked at on entry: a read that begins after the signal has come is one the writer
        // should have left out.
        if (failedWriteSeen.load()) readPastAFailedWrite = true;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto a = static_cast<std::uint32_t>(address + i);
            if (failAt && *failAt == a) {
                errorState().raise(6607);
                return false;
            }
            out[i] = at(a);
        }
        return true;
    }
    // The one address whose read raises 6607; empty means that the whole memory can be read.
    std::optional<std::uint32_t> failAt;
    int reads = 0;
    std::uint64_t bytesRead = 0;
    bool readPastAFailedWrite = false;
    // Set by the signal a write past the file-size limit raises, in the
    // thread that wrote, as its write fails.
    static inline std::atomic<bool> failedWriteSeen{false};
};

// While it lives, a write past the file-size limit is marked as it fails;
// the limit's own holder goes first and is given back last.
class FailedWriteMark {
public:
    // The flag is static and outlives each test, so it is cleared before the handler is in place;
    // a mark left by an earlier test would otherwise count here.
    FailedWriteMark() {
        PatternMemory::failedWriteSeen = false;
        struct sigaction mark {};
        // The handler runs in the middle of the failing write, so it does no more than store to an
        // atomic. Because the signal is handled, the process goes on and the write returns EFBIG.
        mark.sa_handler = [](int) { PatternMemory::failedWriteSeen = true; };
        ::sigaction(SIGXFSZ, &mark, &before_);
    }
    ~FailedWriteMark() { ::sigaction(SIGXFSZ, &before_, nullptr); }
    FailedWriteMark(const FailedWriteMark&) = delete;
    FailedWriteMark& operator=(const FailedWriteMark&) = delete;

private:
    // The handling found on construction, which the destructor puts back. A copy would put it back
    // twice, hence no copies.
    struct sigaction before_ {};
};

// The expected map for a range with both ends included. The counter has 64 bits because a 32-bit
// one could never pass an end of 0xFFFFFFFF.
ByteMap pattern(std::uint32_t start, std::uint32_t end) {
    ByteMap map;
    for (std::uint64_t a = start; a <= end; ++a) map[static_cast<std::uint32_t>(a)] = PatternMemory::at(static_cast<std::uint32_t>(a));
    return map;
}

// Only text closed by a line feed counts as a line. A file that ends in one gives no empty last
// entry, and a last record without one is missing from the count the tests compare.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        out.push_back(text.substr(from, lf - from));
    return out;
}

enum class Kind { SRecord, Hex, Binary };

bool upload(Kind kind, MemorySource& memory, UploadRange range, const std::string& path) {
    switch (kind) {
    case Kind::SRecord: return SRecordWriter(memory).write(range, path);
    case Kind::Hex: return IntelHexWriter(memory).write(range, path);
    case Kind::Binary: return BinaryWriter(memory).write(range, path);
    }
    return false;
}

// Only the binary reader is given the start: its file holds bare bytes, while the record formats
// carry their addresses. A failed read is not reported here; it shows when the caller compares the
// bytes.
ByteMap reload(Kind kind, const std::string& path, std::uint32_t start) {
    DownloadImage image;
    switch (kind) {
    case Kind::SRecord: SRecordReader(&image).read(path); break;
    case Kind::Hex: IntelHexReader(&image).read(path); break;
    case Kind::Binary: BinaryReader(&image).read(path, start); break;
    }
    return test::bytesOf(image);
}

struct RoundTrip {
    const char* name;
    Kind kind;
    // Both ends belong to the range, so {0x1000, 0x1040} is 65 bytes and equal ends are one byte.
    UploadRange range;
};

class UploadRoundTrip : public LoaderTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(UploadRoundTrip, ReloadGivesTheSameBytesAtTheSameAddresses) {
    const RoundTrip c = GetParam();
    test::TempFolder folder;
    const std::string path = folder.path("upload");
    PatternMemory memory;
    ASSERT_TRUE(upload(c.kind, memory, c.range, path));
    EXPECT_EQ(reload(c.kind, path, c.range.start), pattern(c.range.start, c.range.end));
    // The progress window must have shown its text and be closed again once the writer returns.
    EXPECT_EQ(ui_->progress(0)->text, "Wait...");
    EXPECT_FALSE(ui_->progress(0)->open);
}

// The ranges sit on the formats' edges. HexSegments has 11 bytes below 0x10000, a whole 64K, and
// 11 bytes from 0x20000, so neither end falls on a record boundary. HexAcrossPages has 16 bytes on
// each side of the whole page 0x13. The Top cases end on 0xFFFFFF, the last address the writers
// accept.
INSTANTIATE_TEST_SUITE_P(
    Ranges, UploadRoundTrip,
    ::testing::Values(
        RoundTrip{"Mot65", Kind::SRecord, {0x1000, 0x1040}},
        RoundTrip{"MotManyReads", Kind::SRecord, {0x3FF01, 0x4100F}},
        RoundTrip{"MotTop", Kind::SRecord, {0xFFFF00, 0xFFFFFF}},
        RoundTrip{"MotOneByte", Kind::SRecord, {0x77, 0x77}},
        RoundTrip{"HexAcrossOneMegabyte", Kind::Hex, {0xFFFF8, 0x100017}},
        RoundTrip{"HexAcrossPages", Kind::Hex, {0x12FFF0, 0x14000F}},
        RoundTrip{"HexSegments", Kind::Hex, {0x0FFF5, 0x2000A}},
        RoundTrip{"HexTop", Kind::Hex, {0xFFFFF0, 0xFFFFFF}},
        RoundTrip{"HexOneByte", Kind::Hex, {0x500, 0x500}},
        RoundTrip{"Bin", Kind::Binary, {0x2000, 0x2C01}},
        RoundTrip{"BinTop", Kind::Binary, {0xFFFC00, 0xFFFFFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// The count 24 in S224 is hex for 36: three address bytes, 32 data bytes and the checksum. 65
// bytes therefore make records at 0x1000 and 0x1020 and a last one at 0x1040, whose count is 3 + 1
// + 1 = 5.
TEST_F(LoaderTest, SRecordUploadOf65BytesIsTwoFullRecordsAndOneOfOneByte) {
    test::TempFolder folder;
    const std::string path = folder.path("up.mot");
    PatternMemory memory;
    ASSERT_TRUE(SRecordWriter(memory).write({0x1000, 0x1040}, path));
    const auto got = lines(test::readText(path));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "S0030000FC");
    EXPECT_THAT(got[1], ::testing::StartsWith("S224001000"));
    EXPECT_THAT(got[2], ::testing::StartsWith("S224001020"));
    EXPECT_THAT(got[3], ::testing::StartsWith("S205001040"));
    EXPECT_EQ(got[4], "S804000000FB");
    EXPECT_EQ(ui_->progress(0)->title, "Upload Motorola File");
    EXPECT_EQ(ui_->progress(0)->texts.back(), "           100 %");
}

TEST_F(LoaderTest, HexUploadAcrossOneMegabyteSwitchesToAPageRecord) {
    test::TempFolder folder;
    const std::string path = folder.path("up.hex");
    PatternMemory memory;
    ASSERT_TRUE(IntelHexWriter(memory).write({0xFFFF8, 0x100017}, path));
    const auto got = lines(test::readText(path));
    ASSERT_EQ(got.size(), 5u);
    // Segment F000 stands for 0xF0000, and the offset FFF8 in the next record makes 0xFFFF8. The
    // checksum negates the byte sum: 02 + 02 + F0 is F4, which gives 0C.
    EXPECT_EQ(got[0], ":02000002F0000C");
    EXPECT_THAT(got[1], ::testing::StartsWith(":10FFF800"));
    // The first data record holds 16 bytes from 0xFFFF8 and so runs over the megabyte to 0x100007.
    // The switch comes only before the next record, at 0x100008, and carries the address above its
    // low 16 bits, here 0x0010.
    EXPECT_EQ(got[2], ":020000FF0010EF");
    EXPECT_THAT(got[3], ::testing::StartsWith(":10000800"));
    EXPECT_EQ(got[4], ":00000001FF");
    EXPECT_EQ(ui_->progress(0)->title, "Upload Hex File");
    const auto record = ui_->progress(0);
    ASSERT_TRUE(record);
    for (int percent : record->percents) EXPECT_LE(percent, 100);
}

TEST_F(LoaderTest, HexUploadOfOneByteStartsWithItsPageAndShowsFull) {
    test::TempFolder folder;
    const std::string path = folder.path("up.hex");
    PatternMemory memory;
    ASSERT_TRUE(IntelHexWriter(memory).write({0x120000, 0x120000}, path));
    const auto got = lines(test::readText(path));
    ASSERT_EQ(got.size(), 3u);
    // A start above one megabyte needs no segment record first: 0x120000 opens with page 0x0012,
    // then follow the single data record and the end record.
    EXPECT_EQ(got[0], ":020000FF0012ED");
    EXPECT_THAT(got[1], ::testing::StartsWith(":01000000"));
    EXPECT_EQ(ui_->progress(0)->percents.back(), 100);
}

class UploadKinds : public LoaderTest, public ::testing::WithParamInterface<Kind> {};

// The end lies just one below the start, the smallest reversed range. The check must come before
// the file is opened and before the target is read.
TEST_P(UploadKinds, StartAfterEndIsRefusedAndNoFileIsMade) {
    test::TempFolder folder;
    const std::string path = folder.path("never");
    PatternMemory memory;
    EXPECT_FALSE(upload(GetParam(), memory, {0x2000, 0x1FFF}, path));
    EXPECT_EQ(errorState().error(), 6610u);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(memory.reads, 0);
}

TEST_P(UploadKinds, RangeBeyondTheAddressSpaceIsRefused) {
    test::TempFolder folder;
    PatternMemory memory;
    // 0x1000000 is the first address past the 24-bit space; the round trips show that an end of
    // 0xFFFFFF is still taken.
    EXPECT_FALSE(upload(GetParam(), memory, {0xFFFFF0, 0x1000000}, folder.path("never")));
    EXPECT_EQ(errorState().error(), 6601u);
}

// A file that cannot be had, or a write that fails on the way or at the
// close, is never told as success: each names the path, a write's failure
// with the system's reason. Each fails for root too.
TEST_P(UploadKinds, AFileThatCannotBeWrittenIsAnErrorWithThePath) {
    test::TempFolder folder;
    // A path below this plain file cannot be opened by any user, as one of its folders is no
    // folder.
    test::writeText(folder.path("plain"), "a file, not a folder\n");
    struct Case {
        const char* name;
        std::string path;
        UploadRange range;
        // The file-size limit that stands for a full disk, in bytes.
        std::optional<std::uint64_t> fullAfter;
        std::uint32_t error;
        // The errno expected in the error's second value; 0 means that the case does not compare
        // it.
        int reason;
    };
    const Case cases[] = {
        {"a folder that does not exist", "/nonexistent/folder/up", {0, 15}, std::nullopt, 1551, 0},
        {"a folder that is a file", folder.path("plain") + "/up", {0, 15}, std::nullopt, 1551, 0},
        {"a file system that takes no files", "/proc/qelvar-upload", {0, 15}, std::nullopt, 1551, 0},
        // A device is refused before anything is written to it.
        {"the full device", "/dev/full", {0, 15}, std::nullopt, 1551, 0},
        {"a disk full after the first kilobyte", folder.path("full"), {0, 0x3FFF}, 1024, 210, EFBIG},
        // Every piece fits the stream's buffer: the failure comes at the close.
        {"a disk full at the close", folder.path("at-close"), {0, 15}, 1, 210, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one error state, so an error left by the case before must not pass for
        // this one's.
        errorState().clear();
        PatternMemory memory;
        bool written = true;
        {
            // The limit holds for the whole process, so it is kept to the upload alone and lifted
            // before the results are checked.
            std::optional<qel::test::FileSizeLimit> full;
            if (c.fullAfter) full.emplace(*c.fullAfter);
            written = upload(GetParam(), memory, c.range, c.path);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(errorState().error(), c.error);
        EXPECT_STREQ(errorState().text(0), c.path.c_str());
        if (c.reason != 0) EXPECT_EQ(errorState().value(1), static_cast<std::uint32_t>(c.reason));
        // A path that is refused costs no transfer from the target.
        if (c.error == 1551) EXPECT_EQ(memory.reads, 0);
    }
}

// The target is read no further once a write has failed: a full disk does
// not cost the transfer of the rest of a long range before it is told.
TEST_P(UploadKinds, AFullDiskEndsTheUploadAtTheFailedWrite) {
    test::TempFolder folder;
    const std::string path = folder.path("full");
    PatternMemory memory;
    bool written = true;
    {
        // The order of these two matters: the mark must take over the signal from the limit, and
        // as the later object it is destroyed first.
        const qel::test::FileSizeLimit full(1024);
        const FailedWriteMark mark;
        written = upload(GetParam(), memory, {0, 0xFFFFF}, path);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(errorState().error(), 210u);
    EXPECT_EQ(errorState().value(1), static_cast<std::uint32_t>(EFBIG));
    // The flag keeps its value after the mark is gone, as the destructor puts back only the
    // handler. Without a failed write the next check would pass for nothing.
    ASSERT_TRUE(PatternMemory::failedWriteSeen) << "no write failed: the case shows nothing";
    EXPECT_FALSE(memory.readPastAFailedWrite)
        << "the target was read after the failed write, " << memory.bytesRead << " bytes of the 1 MiB range in all";
}

TEST_P(UploadKinds, FailedTargetReadFailsWithTheReadsError) {
    test::TempFolder folder;
    const std::string path = folder.path("up");
    PatternMemory memory;
    // The failure lies 256 bytes into the range, so there is good data ahead of it.
    memory.failAt = 0x1100;
    EXPECT_FALSE(upload(GetParam(), memory, {0x1000, 0x1FFF}, path));
    EXPECT_EQ(errorState().error(), 6607u);
    const std::string text = test::readText(path);
    // The record files still get their end record.
    switch (GetParam()) {
    case Kind::SRecord: EXPECT_THAT(text, ::testing::EndsWith("S804000000FB\n")); break;
    case Kind::Hex:
        EXPECT_THAT(text, ::testing::EndsWith(":00000001FF\n"));
        // The record at 0x10F0 holds the last 16 bytes before the failing address: what was read
        // before the failure stays in the file. The binary file stays empty instead, although the
        // same 256 bytes could be read.
        EXPECT_THAT(text, HasSubstr(":1010F000"));
        break;
    case Kind::Binary: EXPECT_EQ(text.size(), 0u); break;
    }
}

TEST_P(UploadKinds, CancelKeepsWhatWasWrittenAndSucceeds) {
    test::TempFolder folder;
    const std::string path = folder.path("up");
    PatternMemory memory;
    // Cancelled before the upload begins, so the writer finds it at its first look at the progress
    // window.
    ui_->cancelProgress();
    EXPECT_TRUE(upload(GetParam(), memory, {0, 0xFFFF}, path));
    const std::uint32_t start = 0;
    const ByteMap got = reload(GetParam(), path, start);
    EXPECT_FALSE(got.empty());
    EXPECT_LT(got.size(), 0x10000u);
    // Comparing with the pattern from 0 to size - 1 shows that the kept bytes are one unbroken run
    // from the start: 0x800 bytes would have to be 0 to 0x7FF.
    EXPECT_EQ(got, pattern(0, static_cast<std::uint32_t>(got.size() - 1)));
}

INSTANTIATE_TEST_SUITE_P(All, UploadKinds,
                         ::testing::Values(Kind::SRecord, Kind::Hex, Kind::Binary),
                         [](const auto& info) {
                             switch (info.param) {
                             case Kind::SRecord: return std::string("Mot");
                             case Kind::Hex: return std::string("Hex");
                             case Kind::Binary: return std::string("Bin");
                             }
                             // No listed Kind gets here. The test library needs a different,
                             // non-empty name for each value.
                             return std::string();
                         });

}  // namespace
}  // namespace qel::core::loaders
