// The binder's report of a missing entry point, seen through recording UI services.
#include "platform/module/proc_binder.h"
#include "test_module/test_module_path.h"
#include "platform/ui/ui_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::module {
namespace {

// Records what the binder shows; answers every box with OK.
class RecordingUi final : public ui::UiServices {
public:
    // Owns its strings, since a view passed to messageBox need not outlive the call.
    struct Box {
        std::string text;
        std::string title;
        ui::Buttons buttons;
    };
    ui::Answer messageBox(std::string_view text, std::string_view title, ui::Buttons buttons,
                          ui::Icon) override {
        // Beeps and boxes go into one list, because their order relative to each other cannot be
        // told from boxes alone.
        events.push_back("box");
        boxes.push_back({std::string(text), std::string(title), buttons});
        return ui::Answer::Ok;
    }
    void beep() override { events.push_back("beep"); }
    std::unique_ptr<ui::ProgressDialog> openProgress(std::string_view, std::string_view,
                                                     bool) override {
        return nullptr;
    }
    bool ask(std::string_view, std::string_view) override { return false; }

    std::vector<std::string> events;
    std::vector<Box> boxes;
};

class Binder : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installUiServices(ui_);
        // The recorder and the module are member initialisers, so both exist before SetUp. A
        // failed load is fatal here and keeps the test body from running with a bad handle.
        ASSERT_TRUE(module_) << module_.error();
    }
    // Runs even after a failed SetUp, so a later test does not report into this test's recorder.
    void TearDown() override { ui::installUiServices(nullptr); }

    std::shared_ptr<RecordingUi> ui_ = std::make_shared<RecordingUi>();
    Module module_ = Module::load(kTestModule);
};

using AddFn = std::int32_t (*)(std::int32_t, std::int32_t);

// A start value other than null: a test that finds null afterwards knows that the binder cleared
// the pointer.
std::int32_t placeholder(std::int32_t, std::int32_t) { return 0; }

TEST_F(Binder, MissingNameBeepsShowsTheMessageAndThrows) {
    AddFn fn = &placeholder;
    try {
        ProcBinder(fn, module_.handle(), "qel_test_absent");
        FAIL() << "no exception";
    } catch (const MissingEntryPoint& e) {
        EXPECT_EQ(e.name(), "qel_test_absent");
    }
    EXPECT_EQ(fn, nullptr);
    // The order counts: the beep comes first, then the box, each once.
    EXPECT_EQ(ui_->events, (std::vector<std::string>{"beep", "box"}));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, "Can not get the address of the function qel_test_absent.");
    EXPECT_EQ(ui_->boxes[0].title, "Error");
    EXPECT_EQ(ui_->boxes[0].buttons, ui::Buttons::Ok);
}

TEST_F(Binder, AListStopsAtTheFirstMissingName) {
    AddFn first = nullptr, missing = nullptr, after = nullptr;
    // The first and third entries ask for the same existing name, so the third can stay null only
    // because binding stopped at the second.
    EXPECT_THROW(bindEntryPoints(module_.handle(), ProcBinding{first, "qel_test_add"},
                                 ProcBinding{missing, "qel_test_gone"},
                                 ProcBinding{after, "qel_test_add"}),
                 MissingEntryPoint);
    // Fatal if null, because the next line calls through the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first(40, 2), 42);
    EXPECT_EQ(after, nullptr) << "nothing after the missing name is bound";
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, "Can not get the address of the function qel_test_gone.");
}

TEST_F(Binder, BindsSilentlyAndTheSameNameGivesTheSameAddress) {
    AddFn a = nullptr, b = nullptr;
    // The result refers to the caller's own variable, not to a copy of the address.
    EXPECT_EQ(&ProcBinder(a, module_.handle(), "qel_test_add"), &a);
    ProcBinder(b, module_.handle(), "qel_test_add");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(ui_->events.empty());
}

TEST_F(Binder, NoModuleMeansNoEntryPoint) {
    // Never bound from the process itself, even for a name the process has.
    void* (*fn)(std::size_t) = nullptr;
    // For dlsym on Linux a null handle is RTLD_DEFAULT, which searches the whole process and would
    // find malloc. The binder has to refuse it first, with the usual message.
    EXPECT_THROW(ProcBinder(fn, nullptr, "malloc"), MissingEntryPoint);
    EXPECT_EQ(fn, nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, "Can not get the address of the function malloc.");
}

}  // namespace
}  // namespace qel::module
