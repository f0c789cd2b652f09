// A target in memory behind the core's entry points that the data windows
// call, for what qelvarsim cannot show: other byte orders, missing units,
// failing reads, the RAM monitor's access attributes. One per process, since
// plain function pointers cannot carry state; reset() starts it afresh.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {

struct FakeWatchCore {
    // Machine queries and service answers; the Dulo target's by default.
    std::map<std::int32_t, std::int32_t> mcu;
    std::map<std::int32_t, std::int32_t> services;
    // Names the evaluators know; a text is names and numbers joined by '+'.
    std::map<std::string, std::uint32_t> names;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> bitSymbols;  // bit, address
    std::map<std::uint32_t, std::uint8_t> memory;
    // Reads and writes touching these addresses fail.
    std::set<std::uint32_t> broken;
    std::uint32_t monitorStart = 0;
    std::uint32_t monitorSize = 0;
    std::uint8_t monitorAccess = 0;
    // "read 8-bit 1000 2", "read 16-bit ...", "write ...", "monitor ...".
    std::vector<std::string> calls;
    std::int32_t error = 0;
    // ENV_Get_LANG: 0 Japanese.
    std::int32_t language = 1;
    // The 36 registers IN1_Get_all_reg answers; the pointer-register table
    // is FB 10, SB 11, USP 12, ISP 13.
    std::vector<std::uint32_t> registers = std::vector<std::uint32_t>(36, 0);

    void reset();
    std::uint32_t peek(std::uint32_t address, int width) const;  // little endian
    void poke(std::uint32_t address, std::uint32_t value, int width);
    int reads() const;  // memory and monitor reads
};

FakeWatchCore& fakeWatchCore();

// A window's refusals written to shown as a person would read them:
// "current <the core's error>" or "error <number>".
DialogErrors recordedErrors(std::vector<std::string>& shown);

// Every dialog cancelled, for runs without a person; Delete All confirmed
// where asked for.
class DeclinedPrompts final : public AsmWatchPrompts {
public:
    explicit DeclinedPrompts(bool confirmsDeleteAll = false) : confirmsDeleteAll_(confirmsDeleteAll) {}
    std::optional<AddWatchAnswer> addWatch(const std::string&) override { return std::nullopt; }
    std::optional<BitAddWatchAnswer> bitAddWatch(const std::string&) override { return std::nullopt; }
    std::optional<std::int32_t> setValue(std::int32_t, std::int32_t) override { return std::nullopt; }
    bool confirmDeleteAll() override { return confirmsDeleteAll_; }
    std::optional<std::string> ramMonitorArea(const std::string&) override { return std::nullopt; }
    std::optional<AccessColours> accessColours(const AccessColours&) override { return std::nullopt; }
    std::optional<std::int32_t> samplingPeriod(std::int32_t) override { return std::nullopt; }
    std::optional<std::string> saveFile() override { return std::nullopt; }
    std::optional<std::string> loadFile() override { return std::nullopt; }

private:
    bool confirmsDeleteAll_;
};
// A table whose watch-window entries run on fakeWatchCore().
CoreFunctions fakeWatchCoreFunctions();
// The same with the block reads and writes, fill, map check and error
// setting the memory windows use: "block 16-bit direct 1000 20", "put ...",
// "fill ..."; reads through the cache say "cached".
CoreFunctions fakeMemoryCoreFunctions();

}  // namespace qel::host::test
