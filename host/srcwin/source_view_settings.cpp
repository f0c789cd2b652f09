// A source window's "View" record: its display mode, column layout and
// widths, tab width, top line and top address.
#include "host/srcwin/source_view_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace qel::srcwin {

namespace {

// Number of fields in a complete record. Reading stops after this many, and ApplyViewRecord takes
// the mode, widths and positions only when all are present.
constexpr std::size_t kViewFields = 18;

// The numbers from the start of the record up to the first that does not
// parse, each followed by a comma except the last.
std::vector<long long> leadingNumbers(const std::string& record) {
    std::vector<long long> numbers;
    const char* p = record.data();
    const char* end = p + record.size();
    while (numbers.size() < kViewFields) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p < end && *p == '+') ++p;
        long long value = 0;
        // from_chars accepts neither leading blanks nor a plus sign, which is why both are skipped
        // above. A number too large for long long ends the list like any other error.
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc()) break;
        numbers.push_back(value);
        p = next;
        // Other text after a number keeps that number but ends the list: "1,2x,3" gives 1 and 2.
        if (p >= end || *p != ',') break;
        ++p;
    }
    return numbers;
}

}  // namespace

// The order of the arguments is the record's format, and ApplyViewRecord reads the fields by
// position, so both must change together. The top line is written as fields 13 and 15, of which
// only 13 is read back.
std::string SourceViewModel::ViewRecord() const {
    const auto flag = [this](std::int32_t group, std::int32_t mode) { return layout[std::size_t(group * 3 + mode)]; };
    char text[512];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%ld,%ld,%ld,%ld,%ld,%ld", mode_,
                  flag(kGroupLine, kSourceMode), flag(kGroupAddress, kSourceMode), flag(kGroupLine, kMixMode),
                  flag(kGroupAddress, kMixMode), flag(kGroupLine, kDisasmMode), flag(kGroupAddress, kDisasmMode),
                  flag(kGroupCode, kDisasmMode), codeWidth, flag(kGroupLabel, kDisasmMode), labelWidth,
                  tabWidth(), long(topLine_), long(reservedViews[0]), long(topLine_), long(reservedViews[1]),
                  long(topAddress_), long(reservedViews[2]));
    return text;
}

// A short record still sets the layout flags it reaches: five numbers set those of source and
// mixed mode, and everything else stays.
void SourceViewModel::ApplyViewRecord(const std::string& record) {
    if (!record.empty()) {
        const std::vector<long long> n = leadingNumbers(record);
        // Fields are numbered from 1, as in the record; the caller must have checked that the
        // number is within n.
        const auto field = [&n](std::size_t number) { return std::int32_t(n[number - 1]); };
        struct Flag {
            std::size_t field;
            std::int32_t group;
            std::int32_t mode;
        };
        static constexpr Flag kFlags[] = {
            {2, kGroupLine, kSourceMode},    {3, kGroupAddress, kSourceMode}, {4, kGroupLine, kMixMode},
            {5, kGroupAddress, kMixMode},    {6, kGroupLine, kDisasmMode},    {7, kGroupAddress, kDisasmMode},
            {8, kGroupCode, kDisasmMode},    {10, kGroupLabel, kDisasmMode},
        };
        for (const Flag& f : kFlags)
            if (f.field <= n.size()) layout[std::size_t(f.group * 3 + f.mode)] = field(f.field);
        if (n.size() == kViewFields) {
            mode_ = field(1);
            codeWidth = field(9);
            labelWidth = field(11);
            file_.SetTabStop(field(12));
            topLine_ = field(13);
            reservedViews = {field(14), field(16), field(18)};
            topAddress_ = std::uint32_t(n[16]);
        }
        // The record has no code or label flags for mixed mode, so it takes those of disassembly.
        layout[kGroupCode * 3 + kMixMode] = layout[kGroupCode * 3 + kDisasmMode];
        layout[kGroupLabel * 3 + kMixMode] = layout[kGroupLabel * 3 + kDisasmMode];
    }
    // Runs for an empty record too. The range test relies on kSourceMode being the lowest mode and
    // kMixMode the highest.
    if (mode_ < kSourceMode || mode_ > kMixMode) mode_ = kSourceMode;
    // The source file takes it only after the limits.
    const std::int32_t tab = file_.GetTabStop();
    // A tab stop of 40 becomes 32, and 0 or a negative one becomes 1.
    file_.SetTabStop(tab >= 32 ? 32 : tab <= 0 ? 1 : tab);
}

}  // namespace qel::srcwin
