/*
 * Checks how macro programs and the macro library behave when something they need from the host is
 * absent. One test loads a core with a name missing and counts the message boxes. The others run
 * services that fail with 16004 and look at where the code ends up: in the program's own error
 * variable or, lacking one, with the host.
 */
#include "addins/macro/api/ybengine.h"
#include "addins/macro/library/macro_library.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/ui/recording_ui_services.h"
#include "support/engine_fixture.h"
#include "support/service_program.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

TEST(EngineBinding, AMissingCoreNameIsShownOnceAndTheLibraryActsAbsent) {
    auto ui = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui);
    auto core = module::Module::load(QELVAR_LIB_DIR "/libmacro_core_without_map.so");
    ASSERT_TRUE(core) << core.error();
    vqbApp().SetModules(core.handle(), nullptr, nullptr, nullptr);
    // The reset comes after the new core handle is in place, so the first load below has to bind
    // against this core.
    qel::macro::macroLibrary().reset();

    char name[] = "x";
    char* argv[] = {name};
    EXPECT_EQ(LoadMacroCommand("/nonexistent.p", 1, argv), 0);
    EXPECT_EQ(LoadMacroCommand("/nonexistent.p", 1, argv), 0);
    LoadMacroFile("/nonexistent.p");
    const auto boxes = ui->callsOf(ui::UiCall::Kind::MessageBox);
    // Three loads failed above, yet one box is expected: the first failure is reported and the
    // later ones stay silent.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not get the address of the function IN1_Get_Map.");
    EXPECT_EQ(boxes[0].title, "Error");

    qel::macro::macroLibrary().reset();
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    ui::installUiServices(nullptr);
}

TEST(EngineBinding, WithoutTheTransportBlockServicesRecordTheirErrorUnshown) {
    const struct {
        std::uint32_t n;
        std::vector<Arg> args;
    } cases[] = {{54, {At{"buffer"}, 4u}}, {55, {At{"buffer"}, 4u}}};
    for (const auto& c : cases) {
        ServiceProgram p(INT, c.n, c.args);
        p.code.mark("err");
        p.code.word(0);
        RecordingPorts ports;
        // Publishing the word as macro_err gives the engine a place for the error; the next test
        // leaves it out and the error goes to the host instead.
        auto m = loadMachine(ports, ModuleBuilder().image(p.code.bytes()).global("macro_err", p.code.address("err")).build());
        m->Run(1);
        EXPECT_EQ(m->ReadMemory(p.code.address(p.result(0)), 4), 0u) << c.n;
        EXPECT_EQ(m->ReadMemory(p.code.address("err"), 4), 16004u) << c.n;
        EXPECT_EQ(ports.shown, 0) << c.n;
        EXPECT_FALSE(m->state().Cancelled) << c.n;
    }
}

TEST(EngineBinding, ErrorsOfAModuleWithoutErrorVariableGoToTheHostAtTheEnd) {
    ServiceProgram p(INT, 54, {At{"buffer"}, 4u});
    RecordingPorts ports;
    auto m = runProgram(ports, p.code, {"a", "b"});
    EXPECT_EQ(m->state().ResultWord, 2u);  // word 0 keeps the argument count
    ASSERT_FALSE(ports.errors.empty());
    EXPECT_EQ(ports.errors.back(), 16004);
}

}  // namespace
}  // namespace qel::test::macro
