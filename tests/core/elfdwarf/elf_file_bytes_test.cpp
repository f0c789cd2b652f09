// The ELF file read range by range: only what was asked for is read, and a
// file shortened by another program while it is open fails cleanly.
#include "core/loaders/elf/elf_file_bytes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "core/loaders/load_error.h"

namespace qel::core::loaders {
namespace {

class ElfFileBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("qelvar_elf_bytes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        content_.resize(10000);
        for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(content_.data()), static_cast<std::streamsize>(content_.size()));
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_;
    std::vector<std::uint8_t> content_;
};

TEST_F(ElfFileBytesTest, ReadsOnlyTheRangesAskedForAndClampsToTheFile) {
    ElfFileBytes file(path_.string());
    const auto bytes = file.bytes();
    ASSERT_EQ(bytes.size(), content_.size());
    file.read(100, 50);
    file.read(9990, 1000);  // runs past the end: the part inside is read
    file.read(20000, 10);   // wholly outside: nothing
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool asked = (i >= 100 && i < 150) || i >= 9990;
        ASSERT_EQ(bytes[i], asked ? content_[i] : 0) << i;
    }
}

// A range the reader is done with: its whole pages read as zero, the pages it
// shares with its neighbours keep their bytes, and a new read brings it back.
TEST_F(ElfFileBytesTest, ForgottenRangeKeepsSharedPagesAndCanBeReadAgain) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ASSERT_LT(2 * page + 10, content_.size()) << "the content must reach into a third page";
    ElfFileBytes file(path_.string());
    const auto bytes = file.bytes();
    file.read(0, content_.size());
    file.forget(10, 2 * page);  // page 1 lies wholly inside, pages 0 and 2 do not
    file.forget(2 * page + 5, content_.size());  // to the end, from inside page 2
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], i >= page && i < 2 * page ? 0 : content_[i]) << i;
    file.forget(0, content_.size());
    EXPECT_EQ(bytes[content_.size() - 1], 0) << "the whole file, its last part page too";
    file.read(page, 20);
    EXPECT_EQ(bytes[page + 19], content_[page + 19]);
}

TEST_F(ElfFileBytesTest, FileShortenedWhileOpenFailsWithWrongInformation) {
    ElfFileBytes file(path_.string());
    std::filesystem::resize_file(path_, 3000);
    file.read(0, 3000);
    EXPECT_EQ(file.bytes()[2999], content_[2999]);
    try {
        file.read(2000, 5000);
        FAIL() << "a range past the shortened end was read";
    } catch (const CLoadError& e) {
        EXPECT_EQ(e.number(), load_errors::kWrongInformation);
    }
}

TEST_F(ElfFileBytesTest, MissingFileOrFolderCannotBeOpened) {
    for (const std::string& path : {path_.string() + ".missing", path_.parent_path().string()}) {
        try {
            ElfFileBytes file(path);
            FAIL() << path;
        } catch (const CLoadError& e) {
            EXPECT_EQ(e.number(), load_errors::kCannotOpen) << path;
        }
    }
}

}  // namespace
}  // namespace qel::core::loaders
