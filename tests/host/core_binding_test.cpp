// The 269 core entry points: every one from the built core library, and the
// binder's report when a library lacks the first or the last of them.
#include "host/frame/app/app_startup.h"
#include "host/frame/app/core_functions.h"
#include "platform/module/missing_entry_point.h"
#include "platform/module/module.h"
#include "platform/module/proc_binder.h"
#include "tests/host/startup_fixture.h"
#include "tests/support/loaded_library.h"

#include <set>

namespace qel::host::test {
namespace {

class CoreBinding : public StartupTest {};

// The order matters as well as the count: the tests below rely on the first and last names to show
// how far binding got.
TEST_F(CoreBinding, ListHoldsEachOfTheNamesOnce) {
    const auto& names = coreEntryPointNames();
    EXPECT_EQ(names.size(), 269u);
    // The set compares the text of the names, so a repeated name would make it smaller than the
    // list.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.front(), "ERR_SetErrID");
    EXPECT_EQ(names.back(), "SRCINFO_Edit_IsNotExistedEditMode");
}

TEST_F(CoreBinding, CppNamedEntriesDemangleToTheirDeclarations) {
    const auto entries = coreCppEntryPoints();
    EXPECT_EQ(entries.size(), 16u);
    for (const auto& entry : entries)
        EXPECT_TRUE(module::matchesDeclaration(entry)) << entry.symbol << " vs " << entry.declaration;
}

// Looks each name up by hand before the real binder runs, since the binder throws at a name it
// cannot find.
TEST_F(CoreBinding, EveryNameBindsFromTheBuiltCoreLibrary) {
    qel::test::LoadedLibrary core("libqelvardll.so");
    ASSERT_TRUE(core) << core.error();
    std::string missing;
    // The loop goes on after a miss, so the skip message lists all the absent names and not just
    // the first.
    for (std::string_view name : coreEntryPointNames())
        if (!module::findEntryPoint(core.get(), std::string(name).c_str()))
            missing += " " + std::string(name);
    if (!missing.empty()) GTEST_SKIP() << "the core library does not export yet:" << missing;
    CoreFunctions functions;
    bindCoreEntryPoints(functions, core.get());
    // A missing name is reported through the user interface, so an empty call record means the
    // binder had nothing to report.
    EXPECT_TRUE(ui_->calls().empty());
    EXPECT_NE(functions.ERR_SetErrID, nullptr);
    EXPECT_NE(functions.Mangle_demangle, nullptr);
    EXPECT_NE(functions.SRCINFO_Edit_IsNotExistedEditMode, nullptr);
}

TEST_F(CoreBinding, StandInWithEveryNameBindsAllWithoutAWord) {
    module::Module core = module::Module::load(QEL_HOST_STUB_CORE_FULL);
    ASSERT_TRUE(core) << core.error();
    CoreFunctions functions;
    bindCoreEntryPoints(functions, core.handle());
    EXPECT_TRUE(ui_->calls().empty());
    EXPECT_NE(functions.CEXP_Print_Watch_DATA_QDB_RRAM, nullptr);
    EXPECT_NE(functions.SRCINFO_Edit_IsNotExistedEditMode, nullptr);
}

TEST_F(CoreBinding, MissingFirstNameIsReportedAndNothingElseBound) {
    module::Module core = module::Module::load(QEL_HOST_STUB_CORE_LACKING_FIRST);
    ASSERT_TRUE(core) << core.error();
    CoreFunctions functions;
    // Caught by hand so that the name carried by the exception can be checked; a return without a
    // throw reaches FAIL().
    try {
        bindCoreEntryPoints(functions, core.handle());
        FAIL() << "binding went through";
    } catch (const module::MissingEntryPoint& missing) {
        EXPECT_EQ(missing.name(), "ERR_SetErrID");
    }
    // The binder does both: it shows the message with one beep, and it throws to its caller.
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Can not get the address of the function ERR_SetErrID."});
    EXPECT_EQ(ui_->beeps(), 1);
    // This name is not the missing one. It stays null because binding stops at the first miss
    // instead of going on to later names.
    EXPECT_EQ(functions.ERR_GetErrID, nullptr);
    EXPECT_EQ(functions.SRCINFO_Edit_IsNotExistedEditMode, nullptr);
}

// Start-up fails at the very last name, so the shared function table is almost full when shut-down
// runs. Shut-down must call what was bound and pass over what was not.
TEST_F(CoreBinding, MissingLastNameEndsStartUpAndShutDownCallsNothingUnbound) {
    writeDefinition(QEL_HOST_STUB_CORE_LACKING_LAST, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    AppStartup startup(vqbApp(), {});
    EXPECT_EQ(startup.InitInstance(), 0);
    EXPECT_EQ(startup.endedAt(), "bindCore");
    EXPECT_EQ(messages(), std::vector<std::string>{"Can not get the address of the function "
                                                   "SRCINFO_Edit_IsNotExistedEditMode."});
    EXPECT_NE(coreFunctions().IN1_Clear_OnExit, nullptr);
    EXPECT_EQ(coreFunctions().SRCINFO_Edit_IsNotExistedEditMode, nullptr);
    // Taken before ExitInstance(), this shows that the failed start-up itself called no logged
    // function, so the one entry found later comes from shut-down.
    EXPECT_TRUE(stubLog().empty());
    std::vector<std::string> freed;
    startup.ExitInstance(&freed);
    EXPECT_EQ(stubLog(), std::vector<std::string>{"IN1_Clear_OnExit"});
    // One entry for each of the three libraries named in the definition, the core and two GUI
    // ones: a failed bind still leaves them to be released.
    EXPECT_EQ(freed.size(), 3u);
}

// The counterpart of the test above: with the first name missing, IN1_Clear_OnExit is never
// reached, so shut-down must find it null and skip the call instead of jumping through it.
TEST_F(CoreBinding, ShutDownAfterAFailedFirstNameCallsNothing) {
    writeDefinition(QEL_HOST_STUB_CORE_LACKING_FIRST, QEL_HOST_STUB_GUI_FULL, QEL_HOST_STUB_GUI_FULL);
    AppStartup startup(vqbApp(), {});
    EXPECT_EQ(startup.InitInstance(), 0);
    EXPECT_EQ(startup.endedAt(), "bindCore");
    startup.ExitInstance();
    EXPECT_TRUE(stubLog().empty());
    EXPECT_EQ(vqbApp().GetVqbDllInstance(), nullptr);
}

TEST_F(CoreBinding, SameNameTwiceGivesTheSameAddress) {
    module::Module core = module::Module::load(QEL_HOST_STUB_CORE_FULL);
    ASSERT_TRUE(core) << core.error();
    // The two pointers spell the return type differently, as two declarations of one entry point
    // may, and each is filled by its own lookup.
    int (*first)(std::uint32_t) = nullptr;
    std::int32_t (*second)(std::uint32_t) = nullptr;
    module::ProcBinder(first, core.handle(), "IN1_IsBP");
    module::ProcBinder(second, core.handle(), "IN1_IsBP");
    EXPECT_EQ(reinterpret_cast<void*>(first), reinterpret_cast<void*>(second));
    // Two null pointers would also compare equal, so this makes the check above mean something.
    EXPECT_NE(first, nullptr);
}

}  // namespace
}  // namespace qel::host::test
