// The evaluator as other libraries bind it: the C++-named exports under the
// mangled names kept beside their declarations, the plain ones by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>

#include "core/api/cexp.h"
#include "tests/support/loaded_library.h"

namespace {

TEST(CexpExports, EveryKeptSymbolIsExportedUnderItsDeclaration) {
    qel::test::LoadedLibrary library{"libqelvardll.so"};
    // A failed load must end the test here, since the lookups below need a valid handle.
    ASSERT_TRUE(library) << library.error();
    std::set<std::string> declarations;
    for (const auto& entry : kCexpEntryPoints) {
        SCOPED_TRACE(entry.declaration);
        EXPECT_TRUE(qel::module::matchesDeclaration(entry));
        EXPECT_NE(::dlsym(library.get(), entry.symbol), nullptr);
        // insert reports false for a declaration already in the set, so a repeated entry fails by
        // name.
        EXPECT_TRUE(declarations.insert(entry.declaration).second) << "listed twice";
    }
    // The set holds distinct declarations, so this fails when an entry is added or dropped, which
    // the loop alone would not notice.
    EXPECT_EQ(declarations.size(), 15u);
    for (const char* plain : {"CEXP_Set_Scope", "CEXP_Get_UpDown_Addr", "CEXP_Eval",
                              "cexp_set_RRAM_MODE", "cexp_reset_RRAM_MODE"})
        EXPECT_NE(::dlsym(library.get(), plain), nullptr) << plain;
}

TEST(ExpExports, TheNumberReaderIsBoundByName) {
    qel::test::LoadedLibrary library{"libqelvardll.so"};
    ASSERT_TRUE(library) << library.error();
    // dlsym compares names exactly, so a function that lost its C linkage would be exported under
    // a mangled name and not be found here.
    for (const char* plain :
         {"EXP_Init", "EXP_Eval", "EXP_Eval_Express", "EXP_ASM_Eval", "EXP_Eassign", "EXP_Change_RADIX"})
        EXPECT_NE(::dlsym(library.get(), plain), nullptr) << plain;
}

}  // namespace
