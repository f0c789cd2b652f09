#include "targetgui/api/errtable.h"
#include "targetgui/errtable/error_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using qel::ErrorKind;
using qel::ErrorTableRow;
using qel::targetgui::errorTableRows;

std::uint32_t kindOf(ErrorKind kind) { return static_cast<std::uint32_t>(kind); }

struct RowCase {
    std::uint32_t number;
    ErrorKind kind;
    const char* english;
    const char* japanese;  // null: the English text serves both
};

// Rows from every part of the table, including the ones whose kind or text
// stands out from their neighbours.
const RowCase kRowCases[] = {
    {6401, ErrorKind::Status, "Can't find symbol. \n", "シンボルが見つかりません。\n"},
    {6000, ErrorKind::Error, "INTERNAL ERROR:ER_ENV_END \n", "内部エラー : ER_ENV_END \n"},
    {6614, ErrorKind::Error,
     "INTERNAL ERROR: The memory of the odd number byte cannot be dumped by the Word access.\n", nullptr},
    {2411, ErrorKind::Fatal, "INTERNAL ERROR:ER_BAT_NONE \n", nullptr},
    {2007, ErrorKind::Error, "Can't save  command history.\n", "コマンド実行履歴を保存できません(%s)。\n"},
    {0, ErrorKind::Error, "INTERNAL ERROR:Unset err number.\n", nullptr},
    {209, ErrorKind::Error, "Failed to read/write data to the archive %s (CODE: %d).\n", nullptr},
    {16005, ErrorKind::Fatal, "Can't connect with the target.\n", "ターゲットに接続できません。\n"},
    {16010, ErrorKind::Error, "INTERNAL ERROR: Parameter is illegal.\n", nullptr},
    {16012, ErrorKind::Fatal, "Communication ERROR.\nThe connection with the target is closed.\n", nullptr},
    {16253, ErrorKind::Status,
     "The processor mode and the target system are the disagreements. \n\t%s mode is used.\n",
     "プロセッサーモードとターゲットシステムが不一致です。\n\t%s モードでデバッグします。\n"},
    {16267, ErrorKind::Notice, "Remove Area %d S/W Break Point(s).\n",
     "領域%d内に設定されていたS/Wブレークポイントを解除しました。\n"},
    {16315, ErrorKind::Fatal,
     "The received data is illegal.\nThe received data must be '%s'. But '%s' is received.\n", nullptr},
    {16380, ErrorKind::Error,
     "The firmware information file has no entry for the firmware of this target.\n", nullptr},
    {11203, ErrorKind::Error,
     "TracePoint command cannot be used while Trace Point Setting Window, \n  Time Measurement Window, "
     "KN Trace/Analyze Window or Task Trace/Analyze Window opens.\n",
     nullptr},
    {10600, ErrorKind::Error, "Can't open BUTTON file(filename).\n", nullptr},
    {26056, ErrorKind::Fatal, "Can't get enough memory.\n", nullptr},
    {26213, ErrorKind::Error, "Register name is using for macro variable name.\n", nullptr},
    {1552, ErrorKind::Error, "Failed to read or to load the target file. \n%s", nullptr},
    {1556, ErrorKind::Error, "Failed to download the target program to the emulator.\n", nullptr},
    {20815, ErrorKind::Error, "Address value is out of range.\n", nullptr},
    {20200, ErrorKind::Status,
     "History of the system call issue that conforms to the search condition cannot be found.\n", nullptr},
    {30201, ErrorKind::Error, "Comfirm the emulation memory allocation, or the mapping.\n", nullptr},
};

TEST(ErrorTable, FindsRowsOfEveryComponentWithKindAndBothTexts) {
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.number);
        const ErrorTableRow* row = searchErrTable(c.number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->number, c.number);
        EXPECT_EQ(row->kind, kindOf(c.kind));
        EXPECT_STREQ(row->english, c.english);
        EXPECT_STREQ(row->japanese, c.japanese ? c.japanese : c.english);
    }
}

TEST(ErrorTable, NumbersWithoutRowGiveNull) {
    for (std::uint32_t number : {6403u, 16250u, 16251u, 26071u, 6600u, 6u, 0xFFFFFFFFu}) {
        EXPECT_EQ(searchErrTable(number), nullptr) << number;
    }
}

TEST(ErrorTable, NumbersAreUniqueAndEveryRowHasBothTexts) {
    std::set<std::uint32_t> numbers;
    for (const ErrorTableRow& row : errorTableRows()) {
        EXPECT_TRUE(numbers.insert(row.number).second) << "duplicate " << row.number;
        ASSERT_NE(row.english, nullptr) << row.number;
        ASSERT_NE(row.japanese, nullptr) << row.number;
        EXPECT_NE(row.english[0], '\0') << row.number;
        EXPECT_NE(row.japanese[0], '\0') << row.number;
    }
}

// 419 rows of the components, 16380 for the firmware look-up failure, and
// 16390 and 16391 for a write and a raw block's wait ended by a STOP: a row
// lost, doubled or added changes the count that getVqbErrTable reports.
TEST(ErrorTable, HoldsEveryComponentRowPlusTheFirmwareLookupAndStoppedRows) {
    std::uint32_t count = 0;
    getVqbErrTable(&count);
    EXPECT_EQ(count, 422u);
    EXPECT_NE(searchErrTable(16380), nullptr);
    EXPECT_NE(searchErrTable(16390), nullptr);
    EXPECT_NE(searchErrTable(16391), nullptr);
    // The application frame's own numbers, and no other in their hundred.
    const std::set<std::uint32_t> frame{200, 201, 202, 203, 204, 205, 206, 207, 209, 210};
    std::set<std::uint32_t> found;
    for (const ErrorTableRow& row : errorTableRows())
        if (row.number >= 200 && row.number < 300) found.insert(row.number);
    EXPECT_EQ(found, frame);
}

std::set<std::uint32_t> numbersOfKind(ErrorKind kind) {
    std::set<std::uint32_t> numbers;
    for (const ErrorTableRow& row : errorTableRows()) {
        if (row.kind == kindOf(kind)) numbers.insert(row.number);
    }
    return numbers;
}

std::set<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
    std::set<std::uint32_t> numbers;
    for (std::uint32_t n = first; n <= last; ++n) numbers.insert(n);
    return numbers;
}

std::set<std::uint32_t> join(std::set<std::uint32_t> a, const std::set<std::uint32_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A kind copied onto the wrong row changes how the host shows it (a wrong
// fatal kind even ends the program), so every kind but the ordinary one is
// pinned to its exact rows; all others must be ordinary.
TEST(ErrorTable, KindsAreInRangeAndOnExactlyTheirRows) {
    const auto status = join(join(std::set<std::uint32_t>{6401, 6402, 6404, 1800, 1801, 16224, 16253, 20200},
                                  range(16214, 16218)),
                             range(1566, 1569));
    const auto fatal = join(join(std::set<std::uint32_t>{2411, 16231, 16315, 26056, 1550}, range(16000, 16009)),
                            range(16011, 16020));
    const std::set<std::uint32_t> notice{16267, 16354, 16355, 16356, 16381, 16382, 16383};

    EXPECT_EQ(status.size(), 17u);
    EXPECT_EQ(fatal.size(), 25u);
    EXPECT_EQ(numbersOfKind(ErrorKind::Status), status);
    EXPECT_EQ(numbersOfKind(ErrorKind::Fatal), fatal);
    EXPECT_EQ(numbersOfKind(ErrorKind::Notice), notice);
    EXPECT_EQ(numbersOfKind(ErrorKind::Error).size(), errorTableRows().size() - 17 - 25 - 7);
}

std::string placeholders(const char* text) {
    std::string found;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's' || p[1] == 'x')) found += *++p;
    }
    return found;
}

// Both languages fill the same slots in the same order; the one row that
// differs does so on purpose.
TEST(ErrorTable, BothLanguagesHaveTheSamePlaceholdersExceptCommandHistory) {
    for (const ErrorTableRow& row : errorTableRows()) {
        if (row.number == 2007) continue;
        EXPECT_EQ(placeholders(row.japanese), placeholders(row.english)) << row.number;
    }
    const ErrorTableRow* history = searchErrTable(2007);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(placeholders(history->japanese), "s");
    EXPECT_EQ(placeholders(history->english), "");
}

TEST(ErrorTableExports, CountIsTheRowCountWhateverTheCallerPassed) {
    std::uint32_t count = 7;
    const ErrorTableRow* first = getVqbErrTable(&count);
    EXPECT_EQ(count, errorTableRows().size());
    EXPECT_EQ(first, errorTableRows().data());
    EXPECT_EQ(getVqbErrTable(nullptr), first);
}

// The host's listing of all messages sorts what it receives; it sorts a copy,
// and the table it searches afterwards is the same.
TEST(ErrorTableExports, SortedCopyFindsTheSameRows) {
    std::uint32_t count = 0;
    const ErrorTableRow* first = getVqbErrTable(&count);
    std::vector<ErrorTableRow> sorted(first, first + count);
    std::ranges::sort(sorted, {}, &ErrorTableRow::number);

    EXPECT_EQ(sorted.front().number, 0u);
    EXPECT_EQ(sorted.back().number, 30201u);
    EXPECT_EQ(first->number, 6401u);
    for (const ErrorTableRow& copy : sorted) {
        const ErrorTableRow* row = searchErrTable(copy.number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, copy.kind);
        EXPECT_EQ(row->english, copy.english);
        EXPECT_EQ(row->japanese, copy.japanese);
    }
}

}  // namespace
