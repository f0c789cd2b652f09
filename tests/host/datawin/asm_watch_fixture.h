// An ASM watch model over the in-memory target, its dialogs answered from
// a script, its refusals and repaints recorded.
#pragma once

#include "fake_watch_core.h"
#include "host/datawin/asmwatch/asm_watch_model.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

class ScriptedPrompts final : public AsmWatchPrompts {
public:
    std::deque<std::optional<AddWatchAnswer>> adds;
    std::deque<std::optional<BitAddWatchAnswer>> bitAdds;
    std::deque<std::optional<std::int32_t>> values;
    std::deque<std::optional<std::string>> areas;
    std::deque<std::optional<std::string>> files;
    bool deleteAll = true;
    // Runs while the Set dialog is open, as the event loop would.
    std::function<void()> duringSet;
    // "add <preset>", "bitadd <preset>", "set <range kind> <radix>", ...
    std::vector<std::string> asked;

    std::optional<AddWatchAnswer> addWatch(const std::string& expression) override;
    std::optional<BitAddWatchAnswer> bitAddWatch(const std::string& symbol) override;
    std::optional<std::int32_t> setValue(std::int32_t rangeKind, std::int32_t inputRadix) override;
    bool confirmDeleteAll() override;
    std::optional<std::string> ramMonitorArea(const std::string& start) override;
    std::optional<AccessColours> accessColours(const AccessColours& colours) override;
    std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) override;
    std::optional<std::string> saveFile() override;
    std::optional<std::string> loadFile() override;
};

class AsmWatchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Made on first use, so a test can change the target first.
    AsmWatchModel& model();
    // Inserts memory entries at the cursor, each named by its address.
    void addEntries(int count, std::uint32_t firstAddress = 0x1000);
    std::vector<std::string> expressions();

    CoreFunctions core_ = fakeWatchCoreFunctions();
    ScriptedPrompts prompts_;
    std::vector<std::string> refusals_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::uint32_t now_ = 0;
    int visibleRows_ = 10;
    int rowRepaints_ = 0;
    std::vector<std::vector<int>> dataCellRepaints_;

private:
    std::unique_ptr<AsmWatchModel> model_;
};

}  // namespace qel::host::test
