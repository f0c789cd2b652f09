// The panel library's binding of the core: a missing name is shown once
// and every entry point then gives 0.
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/guiio_exports.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

namespace qel::guiio {
namespace {

TEST(GuiPanelBinding, AMissingCoreNameShowsOneBoxAndEveryEntryPointGivesZero) {
    auto ui = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui);
    auto stub = module::Module::load(QELVAR_LIB_DIR "/libguiio_core_without_rram_area.so");
    ASSERT_TRUE(stub) << stub.error();
    vqbApp().SetModules(stub.handle(), nullptr, nullptr, nullptr);
    resetCoreBinding();

    const int results[] = {InitializeGuiInputWindow(),  CreateGuiInputWindow(1),       IsEnableToOpenGuiInputWindow(),
                           GetOptionMenuIDGuiInputWindow(), InitializeGuiOutputWindow(), CreateGuiOutputWindow(2),
                           IsEnableToOpenGuiOutputWindow(), GetOptionMenuIDGuiOutputWindow()};
    for (const int result : results) EXPECT_EQ(result, 0);
    const auto boxes = ui->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not get the address of the function IN1_Set_rram_area.");
    EXPECT_EQ(boxes[0].title, "Error");
    // The thirteen before it were found, and then forgotten.
    EXPECT_EQ(core().EXP_Eval, nullptr);

    resetCoreBinding();
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    ui::installUiServices(nullptr);
}

}  // namespace
}  // namespace qel::guiio
