/*
 * Exercises a history of texts, newest first, that is kept in numbered keys of a profile section.
 * `Init` ties the list to its file, section, key pattern and capacity, so it comes before any
 * reading or writing. The helpers `put` and `get` reach the profile directly, past the list, to
 * prepare what `ReadList` finds and to check what `WriteList` left behind.
 */
#include "host/frame/controls/recent_string_list.h"
#include "host/frame/profile/profile_functions.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

namespace {

class RecentStringListTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = QString::fromStdString((folder_.path() / "qelvar.ini").string());
        list_.Init(file_, "History", "Find%d", 16);
    }
    void put(const char* key, const char* value) {
        AfxWriteProfileString("History", key, value, file_.toLocal8Bit().constData());
    }
    std::string get(const char* key) const {
        char value[256] = {};
        // The default marks a key that does not exist, which an empty default could not tell from
        // a key with an empty value.
        AfxGetProfileString("History", key, "<none>", value, sizeof value,
                            file_.toLocal8Bit().constData());
        return value;
    }

    qel::system::TemporaryFolder folder_{"qelvar-recent-"};
    QString file_;
    CRecentStringList list_;
};

TEST_F(RecentStringListTest, AddMovesToTheFrontCaseSensitively) {
    struct Step {
        const char* added;
        QStringList expected;
    };
    list_.Add("y");
    list_.Add("abc");
    list_.Add("x");
    const Step steps[] = {
        {"abc", {"abc", "x", "y"}},
        {"ABC", {"ABC", "abc", "x", "y"}},
        {"", {"ABC", "abc", "x", "y"}},  // an empty text is ignored
    };
    for (const Step& step : steps) {
        list_.Add(step.added);
        EXPECT_EQ(list_.Strings(), step.expected) << step.added;
    }
}

TEST_F(RecentStringListTest, FullListDropsTheOldest) {
    // text15 ends up in front and text0 last, so the next add pushes out text0 and leaves text1 at
    // index 15.
    for (int i = 0; i < 16; ++i) list_.Add(QString("text%1").arg(i));
    ASSERT_EQ(list_.GetSize(), 16);
    list_.Add("newest");
    EXPECT_EQ(list_.GetSize(), 16);
    EXPECT_EQ(list_[0], "newest");
    EXPECT_EQ(list_[15], "text1");
    QString text = "untouched";
    // An index past the end returns 0 and must not touch the caller's string.
    EXPECT_EQ(list_.GetString(text, 16), 0);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(list_.GetString(text, 15), 1);
    EXPECT_EQ(text, "text1");
    list_.Remove(0);
    EXPECT_EQ(list_[0], "text15");
}

TEST_F(RecentStringListTest, ReadStopsAtAGapAndWriteLeavesLaterKeys) {
    put("Find0", "main");
    put("Find1", "counter");
    put("Find3", "lost");
    list_.ReadList();
    EXPECT_EQ(list_.Strings(), QStringList({"main", "counter"}));

    list_.Add("total");
    // The list is total, main, counter at this point. Dropping counter leaves two entries, so only
    // Find0 and Find1 are written.
    list_.Remove(2);
    list_.WriteList();
    EXPECT_EQ(get("Find0"), "total");
    EXPECT_EQ(get("Find1"), "main");
    EXPECT_EQ(get("Find2"), "<none>");
    EXPECT_EQ(get("Find3"), "lost");
}

TEST_F(RecentStringListTest, KeyFormatIsNotAPrintfFormat) {
    CRecentStringList odd;
    // Only %d is replaced by the index. The other two markers stay as plain text; a printf call
    // would look for arguments for them.
    odd.Init(file_, "History", "Key%s%d%n", 4);
    EXPECT_EQ(odd.KeyName(3), "Key%s3%n");
}

}  // namespace
