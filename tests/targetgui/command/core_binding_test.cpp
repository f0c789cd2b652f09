#include "command_fixture.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/module/cpp_entry_point.h"
#include "targetgui/api/cmd.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <dlfcn.h>

namespace qel::test {
namespace {

using targetgui::commandLanguage;
using targetgui::core;

struct StubCase {
    const char* name;
    const char* library;
    int result;
    const char* missing;  // nullptr: nothing missing
    std::size_t aliases;  // loaded from the stand-in's settings
};

class BindingTest : public CommandTest, public ::testing::WithParamInterface<StubCase> {};

TEST_P(BindingTest, StartUpBindsBothListsOrNamesTheFirstMissing) {
    const StubCase& c = GetParam();
    // RTLD_NOW makes an unresolved reference in the stub fail here instead of during a later call,
    // and RTLD_LOCAL keeps its names from satisfying lookups made for other libraries.
    void* const stub = ::dlopen(c.library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(stub) << ::dlerror();
    vqbApp().SetModules(stub, thisProgram(), nullptr, nullptr);
    // Without an empty table, a pointer bound earlier could satisfy the non-null checks below.
    core() = {};
    const std::size_t before = ui_->calls().size();

    EXPECT_EQ(CMD_Init(), c.result);

    std::size_t beeps = 0;
    std::vector<std::string> messages;
    // Starting at `before` keeps UI calls recorded ahead of CMD_Init() out of the counts.
    for (std::size_t i = before; i < ui_->calls().size(); ++i) {
        const auto& call = ui_->calls()[i];
        if (call.kind == ui::UiCall::Kind::Beep) ++beeps;
        if (call.kind == ui::UiCall::Kind::MessageBox) {
            messages.push_back(call.title + ": " + call.text);
        }
    }
    if (c.missing) {
        EXPECT_EQ(beeps, 1u);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::string("Error: Can not get the address of the function ") +
                                   c.missing + ".");
    } else {
        EXPECT_EQ(beeps, 0u);
        EXPECT_TRUE(messages.empty());
        EXPECT_NE(core().in3_SELF, nullptr);
    }
    // A gap in the first list must leave no aliases, but one in the second list still leaves one:
    // the settings are loaded once the first list is complete, even if start-up then fails.
    EXPECT_EQ(commandLanguage().aliases().size(), c.aliases);
    // Names bound before the missing one stay bound.
    EXPECT_NE(core().CEXP_Get_UpDown_Addr, nullptr);
    // Rebind before closing the stub, or the table would keep pointers into an unloaded library.
    vqbApp().SetModules(coreLibrary(), thisProgram(), nullptr, nullptr);
    bindCoreFunctions();
    ::dlclose(stub);
}

INSTANTIATE_TEST_SUITE_P(
    Stubs, BindingTest,
    ::testing::Values(StubCase{"Complete", QEL_STUB_CORE_FULL, 1, nullptr, 1},
                      StubCase{"LackingFirstListName", QEL_STUB_CORE_LACKING_FIRST, 0, "LOAD_GetNowObj", 0},
                      StubCase{"LackingSecondListName", QEL_STUB_CORE_LACKING_SECOND, 0, "IN3_Get_Info", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandTest, WithoutACoreModuleTheFirstNameIsMissing) {
    vqbApp().SetModules(nullptr, thisProgram(), nullptr, nullptr);
    core() = {};
    EXPECT_EQ(CMD_Init(), 0);
    ASSERT_FALSE(ui_->calls().empty());
    bool named = false;
    for (const auto& call : ui_->calls()) {
        named = named || call.text == "Can not get the address of the function CEXP_Get_UpDown_Addr.";
    }
    EXPECT_TRUE(named);
    vqbApp().SetModules(coreLibrary(), thisProgram(), nullptr, nullptr);
    bindCoreFunctions();
}

TEST(DecoratedEntryPoints, SymbolsSpellTheirDeclarations) {
    for (const auto& entry : {targetgui::kCEXP_Delete_Symbol_Node, targetgui::kCEXP_Get_Symbol_Node,
                              targetgui::kCEXP_Set_UpDown_Addr, targetgui::kCEXP_Clear_UpDown_Addr,
                              targetgui::kCEXP_Set_Disp_String, targetgui::kCEXP_Get_Disp_String,
                              targetgui::kCEXP_Gen_Tree, targetgui::kCEXP_Print_Watch_DATA_SCRI,
                              targetgui::kMangleDemangle}) {
        EXPECT_TRUE(module::matchesDeclaration(entry)) << entry.declaration;
    }
}

TEST(DecoratedEntryPoints, ListsLookThemUpUnderThoseSymbols) {
    std::vector<std::pair<std::string, std::string>> rows;
// Each table row becomes one (member name, lookup symbol) pair, so the lists can be searched as
// data without loading a library.
#define QEL_TEST_ROW(member, type, symbol) rows.emplace_back(#member, symbol);
    QEL_GUI_FIRST_BINDING_TABLE(QEL_TEST_ROW)
    QEL_GUI_SECOND_BINDING_TABLE(QEL_TEST_ROW)
#undef QEL_TEST_ROW
    EXPECT_EQ(rows.size(), 196u);
    const std::pair<std::string, const char*> decorated[] = {
        {"CEXP_Delete_Symbol_Node", targetgui::kCEXP_Delete_Symbol_Node.symbol},
        {"CEXP_Get_Symbol_Node", targetgui::kCEXP_Get_Symbol_Node.symbol},
        {"CEXP_Set_UpDown_Addr", targetgui::kCEXP_Set_UpDown_Addr.symbol},
        {"CEXP_Clear_UpDown_Addr", targetgui::kCEXP_Clear_UpDown_Addr.symbol},
        {"CEXP_Set_Disp_String", targetgui::kCEXP_Set_Disp_String.symbol},
        {"CEXP_Get_Disp_String", targetgui::kCEXP_Get_Disp_String.symbol},
        {"CEXP_Gen_Tree", targetgui::kCEXP_Gen_Tree.symbol},
        {"CEXP_Print_Watch_DATA_SCRI", targetgui::kCEXP_Print_Watch_DATA_SCRI.symbol},
        {"Mangle_demangle", targetgui::kMangleDemangle.symbol}};
    for (const auto& [member, symbol] : decorated) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        const auto row = std::find_if(rows.begin(), rows.end(), [&member = member](const auto& r) { return r.first == member; });
        ASSERT_NE(row, rows.end()) << member;
        EXPECT_EQ(row->second, symbol) << member;
    }
}

}  // namespace
}  // namespace qel::test
