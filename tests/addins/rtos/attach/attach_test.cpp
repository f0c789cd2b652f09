// Loaded the way the host loads a window library, after the application
// holds the core's handle: a core without one bound name stops the binding
// with ProcBinder's message, the load itself succeeds, and the library then
// offers none of its windows.
#include "host/frame/app/vqb_core_app.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace qel::rtos::test {
namespace {

TEST(RtosLibraryAttach, ACoreWithoutANameThatIsBoundButNeverCalledStillStopsTheBinding) {
    void* core = ::dlopen(QEL_CORE_WITHOUT_SET_STATE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core, nullptr) << ::dlerror();
    auto ui = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui);
    vqbApp().SetModules(core, nullptr, nullptr, nullptr);

    void* library = ::dlopen(QEL_RTOS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    std::vector<std::string> boxes;
    for (const ui::UiCall& call : ui->calls()) {
        if (call.kind == ui::UiCall::Kind::MessageBox) boxes.push_back(call.title + ": " + call.text);
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Can not get the address of the function IN2_Set_State."});

    using Query = std::int32_t (*)();
    using Create = std::int32_t (*)(std::int32_t);
    for (const char* name : {"IsEnableToOpenMDIChildFrame", "IsEnableToOpenKNTskPauseWindow",
                             "IsEnableToOpenKNTraceWindow", "IsEnableToOpenOSAnalyzeWindow"}) {
        auto query = reinterpret_cast<Query>(::dlsym(library, name));
        ASSERT_NE(query, nullptr) << name;
        EXPECT_EQ(query(), 0) << name;
    }
    auto create = reinterpret_cast<Create>(::dlsym(library, "CreateMDIChildFrame"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(41001), 0);
    auto menu = reinterpret_cast<Query>(::dlsym(library, "GetOptionMenuID"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu(), 700);

    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    ui::installUiServices(nullptr);
}

}  // namespace
}  // namespace qel::rtos::test
