#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/symbols/indexed_list.h"

namespace qel::core {
namespace {

struct Named {
    const char* name;
    int tag;
    Named* next = nullptr;
};

// Among equal names the index answers with the entry a halving search of
// the sorted slots meets first; the answer must not depend on how the index
// finds names, so it is checked against that search for runs of equal names
// at every place in tables of several sizes.
TEST(KeyedIndexNames, EqualNamesAnswerWithTheEntryTheHalvingSearchMeetsFirst) {
    for (int size : {1, 2, 3, 7, 16, 33}) {
        for (int runStart = 0; runStart < size; ++runStart) {
            for (int runLength : {1, 2, 3, 5}) {
                if (runStart + runLength > size) continue;
                SCOPED_TRACE(std::to_string(size) + " " + std::to_string(runStart) + " " + std::to_string(runLength));
                std::vector<std::string> texts;
                for (int i = 0; i < size; ++i)
                    texts.push_back(i >= runStart && i < runStart + runLength ? "name_" + std::to_string(runStart)
                                                                             : "name_" + std::to_string(i));
                std::vector<Named> records;
                for (int i = 0; i < size; ++i) records.push_back({texts[i].c_str(), i});
                RecordList<Named> list;
                for (Named& r : records) list.append(&r);
                KeyedIndex<Named, const char*, ExactNameOrder> index;
                ASSERT_TRUE(index.build(list, [](const Named& r) { return r.name; },
                                        [](const Named& a, const Named& b) { return a.tag < b.tag; }));
                for (const std::string& wanted : texts) {
                    std::int64_t low = 0, high = index.size() - 1;
                    const Named* expected = nullptr;
                    while (low <= high && !expected) {
                        const std::int64_t mid = (low + high) / 2;
                        const int c = ExactNameOrder()(std::string_view(wanted), index.nth(mid)->name);
                        if (c == 0) expected = index.nth(mid);
                        else if (c < 0) high = mid - 1;
                        else low = mid + 1;
                    }
                    ASSERT_NE(expected, nullptr);
                    EXPECT_EQ(index.find(std::string_view(wanted)), expected) << wanted;
                }
                EXPECT_EQ(index.find(std::string_view("name_")), nullptr);  // a prefix of every name
                EXPECT_EQ(index.find(std::string_view("name_0\0", 7)), nullptr);
                EXPECT_EQ(index.find(std::string_view("zz")), nullptr);
            }
        }
    }
}

// Names sharing their first eight bytes and names shorter than eight sort
// as the byte order says.
TEST(KeyedIndexNames, SortsNamesByTheirBytesWhateverTheirPrefixes) {
    std::vector<std::string> texts{"_label_0000010", "_label_0000002", "ab", "a", "", "_label_", "\xff", "abc"};
    std::vector<Named> records;
    for (std::size_t i = 0; i < texts.size(); ++i) records.push_back({texts[i].c_str(), int(i)});
    RecordList<Named> list;
    for (Named& r : records) list.append(&r);
    KeyedIndex<Named, const char*, ExactNameOrder> index;
    ASSERT_TRUE(index.build(list, [](const Named& r) { return r.name; }));
    std::vector<std::string> sorted;
    for (int i = 0; i < index.size(); ++i) sorted.push_back(index.nth(i)->name);
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "_label_", "_label_0000002", "_label_0000010", "a", "ab", "abc",
                                                "\xff"}));
    for (const std::string& t : texts) EXPECT_STREQ(index.find(std::string_view(t))->name, t.c_str());
}

}  // namespace
}  // namespace qel::core
