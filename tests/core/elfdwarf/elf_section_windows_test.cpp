// A section read window by window from the file: every read gives what a
// cursor over the whole section gives, across the windows' ends too, what
// was taken from the current unit stays valid while more is fetched, and a
// file shortened under the reader fails cleanly.
#include "core/loaders/elf/elf_section_windows.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/loaders/elf/elf_file_bytes.h"
#include "core/loaders/elf/section_cursor.h"
#include "core/loaders/load_error.h"

namespace qel::core::loaders {
namespace {

constexpr std::uint64_t kSectionOffset = 123;

class ElfSectionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("qelvar_section_windows_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Records of a number (one to five bytes), a text of 0 to 40
        // characters and a word, over more than a few read-ahead windows, so
        // that every kind of read meets a window's end somewhere.
        for (std::uint32_t i = 0; section_.size() < 1'300'000; ++i) {
            for (std::uint32_t v = i * 2654435761u;; v >>= 7) {
                section_.push_back(static_cast<std::uint8_t>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
                if (v <= 0x7F) break;
            }
            section_.insert(section_.end(), i % 41, static_cast<std::uint8_t>('a' + i % 26));
            section_.push_back(0);
            for (int b = 0; b < 4; ++b) section_.push_back(static_cast<std::uint8_t>(i >> (8 * b)));
        }
        const std::string before(kSectionOffset, '\xEE');
        const std::string after(77, '\xEE');
        std::ofstream(path_, std::ios::binary)
            .write(before.data(), static_cast<std::streamsize>(before.size()))
            .write(reinterpret_cast<const char*>(section_.data()), static_cast<std::streamsize>(section_.size()))
            .write(after.data(), static_cast<std::streamsize>(after.size()));
    }
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_;
    std::vector<std::uint8_t> section_;
};

TEST_F(ElfSectionWindowsTest, WindowedReadsMatchTheWholeSectionAcrossEveryWindowEnd) {
    ElfFileBytes file(path_.string());
    ElfSectionWindows windows(file, kSectionOffset, section_.size());
    SectionCursor windowed(section_.size(), ByteOrder::Little,
                           [&windows](std::uint64_t from, std::uint64_t size) { return windows.fetch(from, size); });
    SectionCursor whole(section_, ByteOrder::Little);
    std::size_t records = 0;
    while (!whole.atEnd()) {
        // Each record is a unit of its own: nothing before it is read again.
        windowed.keepFrom(windowed.offset());
        ASSERT_EQ(windowed.uleb128(), whole.uleb128()) << whole.offset();
        ASSERT_EQ(windowed.cstring(), whole.cstring()) << whole.offset();
        ASSERT_EQ(windowed.u32(), whole.u32()) << whole.offset();
        ASSERT_EQ(windowed.offset(), whole.offset());
        ++records;
    }
    EXPECT_GT(records, 10'000u);
    EXPECT_TRUE(windowed.atEnd());
    try {
        windowed.u8();
        FAIL() << "a read past the section's end";
    } catch (const SectionOverrun& overrun) {
        EXPECT_EQ(overrun.offset, section_.size());
    }
    // A seek back before the kept point fetches those bytes again.
    windowed.seek(5);
    EXPECT_EQ(windowed.at(5, 3)[2], section_[7]);
}

TEST_F(ElfSectionWindowsTest, WhatTheCurrentUnitTookStaysValidWhileMoreIsFetched) {
    ElfFileBytes file(path_.string());
    ElfSectionWindows windows(file, kSectionOffset, section_.size());
    SectionCursor c(section_.size(), ByteOrder::Little,
                    [&windows](std::uint64_t from, std::uint64_t size) { return windows.fetch(from, size); });
    // A unit that starts just before a window's end and runs on through
    // several windows, as a unit whose length says less than its entries.
    const std::uint64_t unit = 256 * 1024 - 3;
    c.keepFrom(unit);
    c.seek(unit);
    const auto first = c.take(10);
    c.seek(section_.size() - 10);
    const auto last = c.take(10);
    c.seek(unit + 300'000);
    const auto middle = c.take(10);
    for (std::size_t i = 0; i < 10; ++i) {
        ASSERT_EQ(first[i], section_[unit + i]) << i;
        ASSERT_EQ(middle[i], section_[unit + 300'000 + i]) << i;
        ASSERT_EQ(last[i], section_[section_.size() - 10 + i]) << i;
    }
}

TEST_F(ElfSectionWindowsTest, FileShortenedUnderTheReaderFailsWithWrongInformation) {
    ElfFileBytes file(path_.string());
    ElfSectionWindows windows(file, kSectionOffset, section_.size());
    std::filesystem::resize_file(path_, kSectionOffset + 1000);
    try {
        windows.fetch(0, 100);
        FAIL() << "a window past the shortened end was read";
    } catch (const CLoadError& e) {
        EXPECT_EQ(e.number(), load_errors::kWrongInformation);
    }
}

}  // namespace
}  // namespace qel::core::loaders
