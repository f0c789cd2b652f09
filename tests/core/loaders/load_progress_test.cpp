/*
 * Checks the percentage arithmetic of LoadProgress, the box it shows through the recording UI, how
 * a cancel travels through it, and the limits of BufferedFileReader at the end of a file. The
 * dialog tests read back what the UI recorded, so inner scopes decide when a box is closed.
 */
#include "core/loaders/buffered_file_reader.h"
#include "core/loaders/load_progress.h"
#include "core/target/error_state.h"
#include "loader_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qel::core::loaders {
namespace {

using test::LoaderTest;

TEST(LoadProgressPercent, TruncatesAndShowsFullAtOrBeyondTheTotal) {
    EXPECT_EQ(LoadProgress::percentOf(0, 0), 100);
    // A zero total must give 100 instead of dividing by zero.
    EXPECT_EQ(LoadProgress::percentOf(5, 0), 100);
    EXPECT_EQ(LoadProgress::percentOf(1, 3), 33);
    EXPECT_EQ(LoadProgress::percentOf(2, 3), 66);
    EXPECT_EQ(LoadProgress::percentOf(3, 3), 100);
    // More done than the total is capped; 9 of 3 would otherwise be 300.
    EXPECT_EQ(LoadProgress::percentOf(9, 3), 100);
    // Large files must not overflow the arithmetic.
    EXPECT_EQ(LoadProgress::percentOf(0xFFFFFFFFull, 0x1FFFFFFFEull), 50);
}

class LoadProgressDialog : public LoaderTest {};

TEST_F(LoadProgressDialog, ShowsTitleMessageAndPercentText) {
    {
        // The inner scope destroys the dialog before the record is read, which is why open is
        // false below; 50 of 200 is the 25 % shown.
        LoadProgress progress(200, "Loading", "Loading the Hexadecimal Object File.");
        EXPECT_TRUE(progress.Update(50));
    }
    const auto record = ui_->progress(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "Loading");
    EXPECT_EQ(record->text, "Loading the Hexadecimal Object File.");
    EXPECT_TRUE(record->cancellable);
    ASSERT_EQ(record->texts.size(), 1u);
    EXPECT_EQ(record->texts[0], "            25 %");
    EXPECT_FALSE(record->open);
}

TEST_F(LoadProgressDialog, CancelFailsTheUpdateWith1553AndDoesNotReachTheNextLoad) {
    {
        LoadProgress progress(10, "Loading", "x");
        ui_->cancelProgress();
        EXPECT_FALSE(progress.Update(1));
        EXPECT_EQ(errorState().error(), 1553u);
        // It stays cancelled for the rest of this dialog's life.
        EXPECT_FALSE(progress.Update(2));
    }
    // Without this the 1553 of the first box would still be set at the last check.
    errorState().clear();
    LoadProgress next(10, "Loading", "x");
    EXPECT_TRUE(next.Update(5));
    EXPECT_EQ(errorState().error(), 0u);
}

TEST_F(LoadProgressDialog, ZeroTotalShowsFullUnlessCancelled) {
    LoadProgress progress(0, "Loading", "x");
    EXPECT_TRUE(progress.Update(0));
    EXPECT_EQ(ui_->progress(0)->percents.back(), 100);
}

TEST(BufferedFileReaderTest, ShortFileGivesTheBytesThereAndRefillAtEndGivesNone) {
    test::TempFolder folder;
    const std::string path = folder.path("short.bin");
    test::writeText(path, "0123456789");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    {
        BufferedFileReader reader(file, 4, 4096);
        // Ten bytes less the start offset of 4 leave 6, the first being '4'.
        EXPECT_EQ(reader.count(), 6u);
        EXPECT_EQ(reader.data()[0], '4');
        // Advancing beyond the data stops at its end, so the offset is 6 and not 100.
        reader.advance(100);
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(reader.offset(), 6u);
        reader.Refill(4096);
        EXPECT_EQ(reader.count(), 0u);
        EXPECT_TRUE(reader.atEnd());
    }
    std::fclose(file);
}

}  // namespace
}  // namespace qel::core::loaders
