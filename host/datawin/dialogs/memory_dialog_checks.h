// The checks of the memory windows' dialogs without their windows: the
// scroll area, the Set, Fill and Move addresses and the data of Set and
// Fill. Each refusal is shown through the errors and names the field the
// focus goes back to.
#pragma once

#include "host/datawin/asmwatch/watch_target.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr int kErrAddressRange = 2200;
inline constexpr int kErrStartAboveEnd = 2202;
inline constexpr int kErrDataNotSet = 2205;

class MemoryDialogChecks {
public:
    MemoryDialogChecks(const CoreFunctions& core, DialogErrors errors) : target_(core), errors_(std::move(errors)) {}

    // The field a refusal puts the focus on.
    enum class Field { None, Start, End, Destination, Data };

    std::string addressText(std::uint32_t address) const;
    // "Byte", then the first unit name of width 2 and of width 4 the
    // target has ("Word", "Lword").
    struct Choice {
        std::string name;
        int data;
    };
    std::vector<Choice> lengthChoices() const;
    std::string lengthName(int length) const;
    // "ASCII", and on a Japanese system "SJIS" and "JIS".
    std::vector<Choice> codeChoices() const;

    struct Range {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint32_t destination = 0;
    };
    // Scroll area: 2200 for an address above the top (the start's first),
    // 2202 for an end below the start, the map check last.
    std::optional<Range> scrollArea(const std::string& start, const std::string& end, Field& focus) const;
    // Set's address.
    std::optional<std::uint32_t> setAddress(const std::string& text, Field& focus) const;
    // Fill's range: an end below the start is 2200.
    std::optional<Range> fillRange(const std::string& start, const std::string& end, Field& focus) const;
    // Move's three addresses and both ranges mapped.
    std::optional<Range> move(const std::string& start, const std::string& end, const std::string& destination,
                              Field& focus) const;

    // The data of Set and Fill. mode 1 value, 2 string; bytes are the
    // string as written (see textBytes).
    struct Data {
        int mode = 1;
        std::int64_t value = 0;
        std::string bytes;
    };
    // Set: [address, address + length) for a value, the string's bytes for
    // a string, mapped; a value must fit the length.
    std::optional<Data> setData(std::uint32_t address, int mode, const std::string& text, int length, int radix,
                                int code, Field& focus) const;
    // Fill: [start, end] mapped; a value must fit the length, a string the
    // unit (unitLength).
    std::optional<Data> fillData(const Range& range, int mode, const std::string& text, int length, int radix,
                                 int code, int unitLength, Field& focus) const;

private:
    std::optional<std::uint32_t> address(const std::string& text) const;
    bool aboveTop(std::uint32_t address) const;
    bool mapped(std::uint32_t start, std::uint32_t end) const;
    // Evaluates or converts the data; none with the error shown.
    std::optional<Data> data(int mode, const std::string& text, int radix, int code) const;

    WatchTarget target_;
    DialogErrors errors_;
};

}  // namespace qel::host
