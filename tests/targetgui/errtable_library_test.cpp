// The table as other libraries reach it: the shared library opened at run
// time and both functions bound by name.
#include "targetgui/api/errtable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

struct CloseLibrary {
    void operator()(void* handle) const { dlclose(handle); }
};

TEST(ErrorTableLibrary, BindsBothFunctionsByName) {
    std::unique_ptr<void, CloseLibrary> library(
        dlopen(QELVAR_LIB_DIR "/libqelvargui.so", RTLD_NOW | RTLD_LOCAL));
    ASSERT_TRUE(library) << dlerror();

    auto search = reinterpret_cast<SearchErrTableFunction>(dlsym(library.get(), "searchErrTable"));
    auto table = reinterpret_cast<GetVqbErrTableFunction>(dlsym(library.get(), "getVqbErrTable"));
    ASSERT_NE(search, nullptr);
    ASSERT_NE(table, nullptr);

    std::uint32_t count = 0;
    const qel::ErrorTableRow* first = table(&count);
    EXPECT_EQ(count, 420u);
    const qel::ErrorTableRow* row = search(16005);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->english, "Can't connect with the target.\n");
    EXPECT_GE(row, first);
    EXPECT_LT(row, first + count);
}

}  // namespace
