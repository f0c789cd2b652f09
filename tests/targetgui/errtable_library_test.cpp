// The table as other libraries reach it: the shared library opened at run
// time and both functions bound by name.
#include "targetgui/api/errtable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tests/support/loaded_library.h"

namespace {

TEST(ErrorTableLibrary, BindsBothFunctionsByName) {
    qel::test::LoadedLibrary library("libqelvargui.so");
    ASSERT_TRUE(library) << library.error();

    auto search = reinterpret_cast<SearchErrTableFunction>(dlsym(library.get(), "searchErrTable"));
    auto table = reinterpret_cast<GetVqbErrTableFunction>(dlsym(library.get(), "getVqbErrTable"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(table, nullptr);

    std::uint32_t count = 0;
    const qel::ErrorTableRow* first = table(&count);
    EXPECT_EQ(count, 422u);
    const qel::ErrorTableRow* row = search(16005);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->english, "Can't connect with the target.\n");
    EXPECT_GE(row, first);
    EXPECT_LT(row, first + count);
}

}  // namespace
