/*
 * Runs the watch model without a window: dialogs are answered from queues, and questions, refusals
 * and repaints are logged for the test to compare. SetUp resets the shared fake target and the
 * logs, the first call of model() builds the model around callbacks that write to those logs, and
 * TearDown drops it. SetUp leaves an existing model, now_ and visibleRows_ alone, so a table of
 * cases must call TearDown before SetUp to get a new model.
 */
#include "asm_watch_fixture.h"

#include "host/datawin/asmwatch/watch_value_format.h"

namespace qel::host::test {

namespace {
// An empty queue gives the same nullopt as a queued one, so a dialog the test did not script ends
// without an answer.
template <class T>
std::optional<T> next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    auto answer = queue.front();
    queue.pop_front();
    return answer;
}
}  // namespace

std::optional<AddWatchAnswer> ScriptedPrompts::addWatch(const std::string& expression) {
    asked.push_back("add " + expression);
    return next(adds);
}

std::optional<BitAddWatchAnswer> ScriptedPrompts::bitAddWatch(const std::string& symbol) {
    asked.push_back("bitadd " + symbol);
    return next(bitAdds);
}

std::optional<std::int32_t> ScriptedPrompts::setValue(std::int32_t rangeKind, std::int32_t inputRadix) {
    asked.push_back("set " + std::to_string(rangeKind) + " " + std::to_string(inputRadix));
    // Runs before the answer is taken from the queue, so the hook may change the model's list or
    // even queue the answer itself.
    if (duringSet) duringSet();
    return next(values);
}

bool ScriptedPrompts::confirmDeleteAll() {
    asked.push_back("delete all");
    return deleteAll;
}

std::optional<std::string> ScriptedPrompts::ramMonitorArea(const std::string& start) {
    asked.push_back("area " + start);
    return next(areas);
}

std::optional<AccessColours> ScriptedPrompts::accessColours(const AccessColours&) {
    asked.push_back("colours");
    return std::nullopt;
}

std::optional<std::int32_t> ScriptedPrompts::samplingPeriod(std::int32_t milliseconds) {
    asked.push_back("sampling " + std::to_string(milliseconds));
    return std::nullopt;
}

std::optional<std::string> ScriptedPrompts::saveFile() {
    asked.push_back("save");
    return next(files);
}

// Draws on the same queue as saveFile, so names must be queued in the order the dialogs open.
std::optional<std::string> ScriptedPrompts::loadFile() {
    asked.push_back("load");
    return next(files);
}

void AsmWatchTest::SetUp() {
    // Tests that run a table of cases start afresh for each.
    fakeWatchCore().reset();
    prompts_ = ScriptedPrompts{};
    refusals_.clear();
    rowRepaints_ = 0;
    dataCellRepaints_.clear();
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
}

void AsmWatchTest::TearDown() {
    model_.reset();
    ui::installUiServices(nullptr);
}

AsmWatchModel& AsmWatchTest::model() {
    if (model_) return *model_;
    DialogErrors errors;
    errors.showCurrent = [this] { refusals_.push_back("current " + std::to_string(fakeWatchCore().error)); };
    errors.show = [this](int number) { refusals_.push_back("error " + std::to_string(number)); };
    errors.showValue = [this](int number, std::uint32_t value) {
        refusals_.push_back("error " + std::to_string(number) + " value " + std::to_string(value));
    };
    errors.showDetail = [this](int number, const std::string& detail) {
        refusals_.push_back("error " + std::to_string(number) + " " + detail);
    };
    // The clock is read through the callback, so a later change of now_ counts at once;
    // visibleRows_ is handed over here only, and must be set before the first call.
    model_ = std::make_unique<AsmWatchModel>(core_, prompts_, errors, [this] { return now_; });
    AsmWatchRepaints repaints;
    repaints.rows = [this] { ++rowRepaints_; };
    repaints.dataCells = [this](const std::vector<int>& rows) { dataCellRepaints_.push_back(rows); };
    model_->setRepaints(repaints);
    model_->setVisibleRows(visibleRows_);
    return *model_;
}

void AsmWatchTest::addEntries(int count, std::uint32_t firstAddress) {
    for (int i = 0; i < count; ++i) {
        model().InsertMemWatch(hexAddress(firstAddress + static_cast<std::uint32_t>(i), 4), WatchSizeCode::Byte,
                               WatchRadix::Hex);
        // An insertion leaves the cursor on the new entry, so stepping down keeps the addresses
        // ascending and ends on the empty row.
        model().key(AsmWatchModel::Key::Down);
    }
}

std::vector<std::string> AsmWatchTest::expressions() {
    std::vector<std::string> out;
    for (int i = 0; i < model().entryCount(); ++i) out.push_back(model().row(i).point.shownExpression());
    return out;
}

}  // namespace qel::host::test
