// The questions the ASM watch window asks the person: its dialogs, the
// file dialogs and the RAM-monitor dialogs. The desktop answers with Qt
// dialogs; tests answer from a script. Each gives none for Cancel.
#pragma once

#include "host/datawin/asmwatch/watch_point.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

struct AddWatchAnswer {
    std::string expression;
    WatchSizeCode size = WatchSizeCode::Byte;
    WatchRadix radix = WatchRadix::Hex;
};

struct BitAddWatchAnswer {
    std::int32_t form = kBitBySymbol;
    std::string symbol;
    std::string bitText;
    std::string addressText;
    WatchSizeCode size = WatchSizeCode::Byte;
};

// READ text, READ background, WRITE text, WRITE background, NONE text,
// NONE background, as 0x00BBGGRR.
using AccessColours = std::array<std::uint32_t, 6>;

class AsmWatchPrompts {
public:
    virtual ~AsmWatchPrompts() = default;
    // The add dialogs, their expression (or bit symbol) preset.
    virtual std::optional<AddWatchAnswer> addWatch(const std::string& expression) = 0;
    virtual std::optional<BitAddWatchAnswer> bitAddWatch(const std::string& symbol) = 0;
    // A new value: range kind 0 a bit, 1-3 that many bytes, else 4 bytes.
    virtual std::optional<std::int32_t> setValue(std::int32_t rangeKind, std::int32_t inputRadix) = 0;
    // "Do you really delete all?"
    virtual bool confirmDeleteAll() = 0;
    // The RAM monitor's start as typed, preset with the current one.
    virtual std::optional<std::string> ramMonitorArea(const std::string& start) = 0;
    virtual std::optional<AccessColours> accessColours(const AccessColours& colours) = 0;
    virtual std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) = 0;
    // The file to save to or load from.
    virtual std::optional<std::string> saveFile() = 0;
    virtual std::optional<std::string> loadFile() = 0;
};

}  // namespace qel::host
