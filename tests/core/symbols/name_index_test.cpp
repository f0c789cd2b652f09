#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/symbols/name_index.h"
#include "core/symbols/named_record_arena.h"

namespace qel::core {
namespace {

struct Named {
    const char* name;
    int tag;
    Named* next = nullptr;
};

// What a halving search of the sorted records answers with.
const Named* halvingAnswer(const NameIndex<Named>& index, std::string_view wanted) {
    std::int64_t low = 0, high = index.size() - 1;
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        const int c = ExactNameOrder()(wanted, index.nth(mid)->name);
        if (c == 0) return index.nth(mid);
        if (c < 0) high = mid - 1;
        else low = mid + 1;
    }
    return nullptr;
}

// Among equal names the index answers with the entry a halving search of
// the sorted slots meets first; the answer must not depend on how the index
// finds names, so it is checked against that search for runs of equal names
// at every place in tables of several sizes.
TEST(NameIndex, EqualNamesAnswerWithTheEntryTheHalvingSearchMeetsFirst) {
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
                NameIndex<Named> index;
                ASSERT_TRUE(index.build(list, [](const Named& a, const Named& b) { return a.tag < b.tag; }));
                for (const std::string& wanted : texts) {
                    const Named* expected = halvingAnswer(index, wanted);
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
TEST(NameIndex, SortsNamesByTheirBytesWhateverTheirPrefixes) {
    std::vector<std::string> texts{"_label_0000010", "_label_0000002", "ab", "a", "", "_label_", "\xff", "abc"};
    std::vector<Named> records;
    for (std::size_t i = 0; i < texts.size(); ++i) records.push_back({texts[i].c_str(), int(i)});
    RecordList<Named> list;
    for (Named& r : records) list.append(&r);
    NameIndex<Named> index;
    ASSERT_TRUE(index.build(list));
    std::vector<std::string> sorted;
    for (int i = 0; i < index.size(); ++i) sorted.push_back(index.nth(i)->name);
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "_label_", "_label_0000002", "_label_0000010", "a", "ab", "abc",
                                                "\xff"}));
    for (const std::string& t : texts) EXPECT_STREQ(index.find(std::string_view(t))->name, t.c_str());
}

// A table large enough that names crowd each other in the hash table and
// probes wrap around its end: every name still answers as the halving search
// does, and names next to stored ones (one byte more, one byte less, one
// byte changed, a zero inside) answer nothing.
TEST(NameIndex, CrowdedTableAnswersAsTheHalvingSearch) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back("_label_" + std::to_string(i * 7919 % 3001));
    for (int i = 0; i < 300; ++i) texts.push_back("_label_" + std::to_string(i * 3));  // equal names
    for (int i = 0; i < 40; ++i) texts.push_back(std::string(static_cast<std::size_t>(i), 'x'));
    texts.push_back("\xff\xfe");
    std::vector<Named> records;
    for (std::size_t i = 0; i < texts.size(); ++i) records.push_back({texts[i].c_str(), int(i)});
    RecordList<Named> list;
    for (Named& r : records) list.append(&r);
    NameIndex<Named> index;
    ASSERT_TRUE(index.build(list, [](const Named& a, const Named& b) { return a.tag > b.tag; }));
    ASSERT_EQ(index.size(), int(texts.size()));
    for (const std::string& t : texts) {
        const Named* expected = halvingAnswer(index, t);
        ASSERT_NE(expected, nullptr) << t;
        EXPECT_EQ(index.find(std::string_view(t)), expected) << t;
    }
    for (const std::string& near : {std::string("_label_30010"), std::string("_label_"), std::string("_label_3002"),
                                    std::string("_label_1\0", 9), std::string("\xff"), std::string(40, 'x'),
                                    std::string("xxy")})
        EXPECT_EQ(index.find(std::string_view(near)), nullptr) << near;
}

// Names whose hashes share the sixteen bits a cell keeps, in one bucket:
// each still answers with its own record, and a third such name with none.
TEST(NameIndex, NamesWithEqualCellTagsAreToldApartByTheirTexts) {
    std::map<std::uint16_t, std::vector<std::string>> byTag;
    std::vector<std::string> same;
    for (int i = 0; same.empty(); ++i) {
        std::string name = "n" + std::to_string(i);
        auto& names = byTag[static_cast<std::uint16_t>(NameKey(name).hash)];
        names.push_back(name);
        if (names.size() == 3) same = names;
    }
    std::vector<Named> records{{same[0].c_str(), 0}, {same[1].c_str(), 1}};
    RecordList<Named> list;
    for (Named& r : records) list.append(&r);
    NameIndex<Named> index;
    ASSERT_TRUE(index.build(list));
    EXPECT_EQ(index.find(std::string_view(same[0])), &records[0]);
    EXPECT_EQ(index.find(std::string_view(same[1])), &records[1]);
    EXPECT_EQ(index.find(std::string_view(same[2])), nullptr);
}

// Names stored right behind their records are read from there, without the
// record; one record whose name lives elsewhere sends the whole index back
// to reading names through the records. Either way every name is found.
TEST(NameIndex, FindsNamesStoredBehindTheirRecordsOrElsewhere) {
    for (const bool oneElsewhere : {false, true}) {
        SCOPED_TRACE(oneElsewhere);
        NamedRecordArena<Named> arena;
        RecordList<Named> list;
        std::vector<std::string> texts;
        for (int i = 0; i < 500; ++i) texts.push_back("name_" + std::to_string(i * 37 % 500));
        for (const std::string& t : texts) list.append(arena.create(t));
        Named elsewhere{"moved", 0};
        if (oneElsewhere) {
            list.append(&elsewhere);
            texts.push_back("moved");
        }
        NameIndex<Named> index;
        ASSERT_TRUE(index.build(list));
        for (const std::string& t : texts) {
            const Named* found = index.find(std::string_view(t));
            ASSERT_NE(found, nullptr) << t;
            EXPECT_EQ(found, halvingAnswer(index, t));
            EXPECT_STREQ(found->name, t.c_str());
        }
        EXPECT_EQ(index.find(std::string_view("name_500")), nullptr);
    }
}

// An index finds nothing before its first build and, built again after more
// records came, finds them too.
TEST(NameIndex, FindsWhatTheLastBuildSaw) {
    std::vector<Named> records{{"b", 0}, {"a", 1}, {"c", 2}};
    RecordList<Named> list;
    NameIndex<Named> index;
    EXPECT_EQ(index.find(std::string_view("a")), nullptr);
    ASSERT_TRUE(index.build(list));
    EXPECT_TRUE(index.exists());
    EXPECT_EQ(index.find(std::string_view("")), nullptr);
    EXPECT_EQ(index.nth(0), nullptr);
    list.append(&records[0]);
    list.append(&records[1]);
    ASSERT_TRUE(index.build(list));
    list.append(&records[2]);
    EXPECT_EQ(index.find(std::string_view("c")), nullptr);
    EXPECT_EQ(index.find(std::string_view("a")), &records[1]);
    ASSERT_TRUE(index.build(list));
    EXPECT_EQ(index.find(std::string_view("c")), &records[2]);
    EXPECT_EQ(index.nth(2), &records[2]);
    index.reset();
    EXPECT_EQ(index.find(std::string_view("a")), nullptr);
}

}  // namespace
}  // namespace qel::core
