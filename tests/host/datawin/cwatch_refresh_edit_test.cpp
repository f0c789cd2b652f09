// A C watch window, and an ASM watch window, that read their rows again
// after a stop, whose reads of the target let events through as the link's
// wait does: a person who deletes rows meanwhile leaves the refresh fewer
// rows than it set out to read, and may take the one it is reading. Built
// with the sanitizers and the library's checks, so a read of a row past the
// rows left, or of one freed, ends the test. The core is the one linked in,
// over a small database and a target made of memory (the fuzz targets').
#include "fuzz/cwatch_linked_core.h"
#include "fuzz/memory_expression_target.h"
#include "host/datawin/asmwatch/asm_watch_model.h"
#include "host/datawin/cwatch/cwatch_model.h"
#include "host/datawin/cwatch/cwatch_view_model.h"
#include "host/frame/app/mcu_queries.h"
#include "tests/host/datawin/fake_watch_core.h"
#include "platform/ui/recording_ui_services.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel::host {
namespace {

using ::testing::ElementsAre;

// Every dialog cancelled: the rows are added by the test.
class NoPrompts final : public CwatchPrompts {
public:
    std::optional<std::string> addExpression(const std::string&) override { return std::nullopt; }
    std::optional<std::string> addPointerExpression(const std::string&) override { return std::nullopt; }
    std::optional<std::string> setValue() override { return std::nullopt; }
    std::optional<ArrayRange> arrayRange(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool confirmDeleteAll() override { return true; }
    std::optional<std::string> ramMonitorArea(const std::string&) override { return std::nullopt; }
    std::optional<AccessColours> accessColours(const AccessColours&) override { return std::nullopt; }
    std::optional<std::int32_t> samplingPeriod(std::int32_t) override { return std::nullopt; }
};

// The memory target, whose every read first serves what is pending, as a
// read over the link serves the windows while it waits for the reply.
class ServingTarget final : public core::expr::EvaluatorTarget {
public:
    explicit ServingTarget(fuzz::MemoryTarget& memory) : memory_(memory) {}
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        win::messagePump().pumpPending();
        return memory_.readMemory(address, out);
    }
    bool writeMemory(std::uint32_t address, std::span<const std::uint8_t> bytes) override {
        return memory_.writeMemory(address, bytes);
    }
    std::optional<std::uint32_t> readRegister(std::int32_t number) override { return memory_.readRegister(number); }
    std::uint32_t pointerSize() override { return memory_.pointerSize(); }
    bool bigEndian() override { return memory_.bigEndian(); }
    bool hasRamMonitor() override { return false; }
    bool ramMonitorWindow(std::uint32_t&, std::uint32_t&) override { return false; }
    bool readRamMonitor(std::uint32_t, std::span<std::uint8_t>, std::span<std::uint8_t>) override { return false; }
    std::int32_t portKind() override { return memory_.portKind(); }

private:
    fuzz::MemoryTarget& memory_;
};

// Delivers one event, the first time anything is served: a key a person
// pressed while the read waited.
class OneEvent final : public win::MessagePump {
public:
    explicit OneEvent(std::function<void()> event) : event_(std::move(event)) { win::setMessagePump(this); }
    ~OneEvent() override { win::setMessagePump(nullptr); }
    OneEvent(const OneEvent&) = delete;
    OneEvent& operator=(const OneEvent&) = delete;
    void pumpPending() override {
        if (!event_) return;
        const auto event = std::move(event_);
        event_ = nullptr;
        const win::EventDelivery delivery;
        event();
    }
    bool queueEmpty() const override { return true; }
    bool delivered() const { return !event_; }

private:
    std::function<void()> event_;
};

std::vector<std::string> shown(const CwatchViewModel& view) {
    std::vector<std::string> texts;
    for (const CwatchItem& item : view.rows().items) texts.push_back(item.expression);
    return texts;
}

class CwatchRefreshEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installUiServices(std::make_shared<ui::RecordingUiServices>());
        fuzz::writeDatabase();
    }

    fuzz::MemoryTarget memory_;
    ServingTarget serving_{memory_};
    core::expr::ScopedEvaluatorTarget evaluatorTarget_{serving_};
    core::cppdb::ScopedLocationTarget locationTarget_{memory_};
    CoreFunctions core_ = fuzz::cwatchLinkedCore();
    NoPrompts prompts_;
};

// What the person does while the first row's read waits.
struct Edit {
    const char* name;
    // The line selected first.
    int line;
    std::function<void(CwatchViewModel&)> edit;
    std::vector<std::string> left;
};

void pressDelete(CwatchViewModel& view) { view.key(CwatchViewModel::Key::Delete); }
void chooseDeleteAll(CwatchViewModel& view) { view.run(cwatch_command::kDelAll); }

class CwatchRefreshEdits : public CwatchRefreshEditTest, public ::testing::WithParamInterface<Edit> {};

// A row is selected; a stop reads the rows again, and while the first row's
// read waits the person deletes: the refresh reads no row that has gone,
// the evaluator none of their expressions, and the rows left show.
TEST_P(CwatchRefreshEdits, RowsDeletedWhileTheRefreshReadsAreNotRead) {
    const Edit& edit = GetParam();
    CwatchModel model(core_, {}, [] { return 0u; });
    CwatchViewModel view(model, kCwatchWatch, prompts_);
    view.setGeometry(10, 10, 40);
    for (const char* text : {"i", "c", "l"}) ASSERT_TRUE(model.AddItem(text, kCwatchWatch)) << text;
    ASSERT_THAT(shown(view), ElementsAre("i", "c", "l"));
    view.press(edit.line);
    const OneEvent person([&] { edit.edit(view); });
    view.ReadAgain();
    EXPECT_TRUE(person.delivered()) << "the refresh read nothing of the target";
    EXPECT_EQ(shown(view), edit.left);
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, CwatchRefreshEdits,
    ::testing::Values(Edit{"TheLastRow", 2, pressDelete, {"i", "c"}},
                      Edit{"TheRowBeingRead", 0, pressDelete, {"c", "l"}},
                      Edit{"AllRows", 0, chooseDeleteAll, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What each row shows: its label and value, by its expression.
std::vector<std::string> values(const CwatchViewModel& view) {
    std::vector<std::string> texts;
    for (const CwatchItem& item : view.rows().items) texts.push_back(item.expression + ": " + item.label + item.value);
    return texts;
}

// The row being read is deleted while its read waits: its answer goes to no
// row, and each row left shows its own expression's value, as a refresh with
// nobody deleting shows it, never the value of the row that went.
TEST_F(CwatchRefreshEditTest, AnAnswerGoesToTheRowOfItsExpressionOrToNone) {
    CwatchModel model(core_, {}, [] { return 0u; });
    CwatchViewModel view(model, kCwatchWatch, prompts_);
    view.setGeometry(10, 10, 40);
    for (const char* text : {"i", "c", "l"}) ASSERT_TRUE(model.AddItem(text, kCwatchWatch)) << text;
    // i, c and l at 0x8000, 0x8002 and 0x8004, each a value of its own.
    const std::uint8_t bytes[] = {0xD2, 0x04, 0x41, 0x00, 0x70, 0x11, 0x01, 0x00};
    std::copy(std::begin(bytes), std::end(bytes), memory_.memory.begin());
    view.ReadAgain();
    const std::vector<std::string> whole = values(view);
    ASSERT_EQ(whole.size(), 3u);
    ASSERT_NE(view.rows().items[0].value, view.rows().items[1].value) << "the test cannot tell i's value from c's";

    view.press(0);
    const OneEvent person([&] { pressDelete(view); });
    view.ReadAgain();
    ASSERT_TRUE(person.delivered()) << "the refresh read nothing of the target";
    EXPECT_EQ(values(view), (std::vector<std::string>{whole[1], whole[2]}));
}

// ---- the ASM watch ----------------------------------------------------------

// The ASM watch reads through the host's bound entry points: these serve
// the test's memory, each read first serving what is pending.
ServingTarget* asmMemory = nullptr;

CoreFunctions asmWatchCore() {
    CoreFunctions core;
    core.EXP_ASM_Eval = [](const char* text, int radix, int, std::uint32_t* value) {
        *value = static_cast<std::uint32_t>(std::strtoul(text, nullptr, radix));
        return 1;
    };
    core.IN1_Get_mcu_info = [](std::int32_t number) -> std::int32_t {
        if (number == kMcuTopAddress) return 0xFFFF;
        return number == static_cast<std::int32_t>(WatchSizeCode::Lword) ? 4 : 0;
    };
    core.IN1_Get_Mem_EndianNC = [](std::uint32_t address, std::uint32_t, std::uint32_t size, std::uint32_t* value) {
        std::array<std::uint8_t, 4> bytes{};
        if (size > bytes.size() || !asmMemory->readMemory(address, std::span(bytes.data(), size))) return 0;
        *value = 0;
        for (std::uint32_t i = 0; i < size; ++i) *value |= std::uint32_t{bytes[i]} << (8 * i);
        return 1;
    };
    return core;
}

struct AsmEdit {
    const char* name;
    int line;
    std::function<void(AsmWatchModel&)> edit;
    std::vector<std::string> left;
};

std::vector<std::string> shown(const AsmWatchModel& model) {
    std::vector<std::string> texts;
    for (int i = 0; i < model.entryCount(); ++i) texts.push_back(model.row(i).point.expressionText);
    return texts;
}

class AsmWatchRefreshEdits : public CwatchRefreshEditTest, public ::testing::WithParamInterface<AsmEdit> {};

// Long words in binary, whose texts are the heap's: a stop reads the entries
// again, and while the first entry's read waits the person deletes. Nothing
// is written to an entry that has gone, and the entries left show.
TEST_P(AsmWatchRefreshEdits, EntriesDeletedWhileTheRefreshReadsAreNotWritten) {
    const AsmEdit& edit = GetParam();
    asmMemory = &serving_;
    const CoreFunctions core = asmWatchCore();
    test::DeclinedPrompts prompts(true);
    AsmWatchModel model(core, prompts, {}, [] { return 0u; });
    model.setVisibleRows(10);
    // Each is inserted at the cursor, in front of the one before.
    for (const char* address : {"8008", "8004", "8000"})
        ASSERT_TRUE(model.InsertMemWatch(address, WatchSizeCode::Lword, WatchRadix::Bin)) << address;
    ASSERT_THAT(shown(model), ElementsAre("8000", "8004", "8008"));
    model.pressRow(edit.line);
    const OneEvent person([&] { edit.edit(model); });
    model.ReadAgain();
    asmMemory = nullptr;
    EXPECT_TRUE(person.delivered()) << "the refresh read nothing of the target";
    EXPECT_EQ(shown(model), edit.left);
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, AsmWatchRefreshEdits,
    ::testing::Values(AsmEdit{"TheLastEntry", 2, [](AsmWatchModel& m) { m.key(AsmWatchModel::Key::Delete); },
                              {"8000", "8004"}},
                      AsmEdit{"TheEntryBeingRead", 0, [](AsmWatchModel& m) { m.key(AsmWatchModel::Key::Delete); },
                              {"8004", "8008"}},
                      AsmEdit{"AllEntries", 0, [](AsmWatchModel& m) { m.run(asm_watch_command::kDeleteAll); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::host
