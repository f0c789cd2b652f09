/*
 * Loads two fake transport libraries, hands their handles to ENV_SetParlexInstance and inspects
 * the binding held by the core frame. The complete library must be taken, and calls through the
 * bound pointers must give its results. The one with a gap must be refused with a message box
 * naming the absent function. The fixture installs a recording UI before each test body and
 * removes it afterwards, which is how the box, or its absence, is checked.
 */
#include "core/api/env.h"
#include "core/target/core_frame.h"
#include "platform/module/module.h"
#include "platform/ui/recording_ui_services.h"
#include "platform/ui/ui_services.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qel::core::coreFrame;

class TransportBindingTest : public ::testing::Test {
protected:
    TransportBindingTest() : ui(std::make_shared<qel::ui::RecordingUiServices>()) {
        qel::ui::installUiServices(ui);
    }
    ~TransportBindingTest() override { qel::ui::installUiServices(nullptr); }
    std::shared_ptr<qel::ui::RecordingUiServices> ui;
};

TEST_F(TransportBindingTest, AModuleWithAllElevenEntryPointsIsTaken) {
    auto module = qel::module::Module::load(QEL_FAKE_TRANSPORT_FULL);
    ASSERT_TRUE(module) << module.error();
    EXPECT_EQ(ENV_SetParlexInstance(module.handle()), 1);
    const auto& binding = coreFrame().transport();
    EXPECT_EQ(binding.module(), module.handle());
    // An assertion, not an expectation: the calls below go through the bound pointers, so the test
    // must stop if the binding is incomplete.
    ASSERT_TRUE(binding.complete());
    // The bound pointers reach the module's own functions.
    EXPECT_EQ(binding.entryPoints().open(3, nullptr, 4), 7);
    EXPECT_EQ(binding.entryPoints().getLastError(), 16004);
    EXPECT_EQ(ui->beeps(), 0);
}

TEST_F(TransportBindingTest, AModuleLackingOneEntryPointIsRefused) {
    auto module = qel::module::Module::load(QEL_FAKE_TRANSPORT_LACKING);
    ASSERT_TRUE(module) << module.error();
    EXPECT_EQ(ENV_SetParlexInstance(module.handle()), 0);
    EXPECT_FALSE(coreFrame().transport().complete());
    EXPECT_NE(coreFrame().transport().entryPoints().open, nullptr);  // bound before the gap
    const auto boxes = ui->callsOf(qel::ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not get the address of the function COM_Lock.");

    EXPECT_EQ(ENV_SetParlexInstance(nullptr), 0);
}

}  // namespace
