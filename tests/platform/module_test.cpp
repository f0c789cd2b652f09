// Loading real shared libraries by path and looking entry points up by name.
#include "platform/module/module.h"
#include "platform/module/proc_binder.h"
#include "test_module/test_module_path.h"
#include "test_module/test_module_api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace qel::module {
namespace {

bool stillLoaded(const char* path) {
    // RTLD_NOLOAD only asks whether the library is already in the process. A handle it returns
    // still counts as one more reference, so without the dlclose the question itself would keep
    // the library loaded.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

TEST(Module, LoadsByPathFindsAnEntryPointAndFreesOnDestruction) {
    {
        Module module = Module::load(kTestModule);
        ASSERT_TRUE(module) << module.error();
        // Nothing checks the cast: the signature written here has to match the library's function.
        auto add = reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(
            module.entryPoint("qel_test_add"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 3), 5);
        EXPECT_EQ(module.entryPoint("qel_test_absent"), nullptr);
        EXPECT_TRUE(stillLoaded(kTestModule));
    }
    // Holds only if the Module's reference was the last one; a handle left open elsewhere in this
    // process would make it fail.
    EXPECT_FALSE(stillLoaded(kTestModule));
}

TEST(Module, HandleIsTheDynamicLoadersOwn) {
    // A handle any client got from dlopen works with our look-up, and ours with dlsym.
    void* foreign = ::dlopen(kTestModule, RTLD_NOW);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(findEntryPoint(foreign, "qel_test_add"), ::dlsym(foreign, "qel_test_add"));
    ModuleHandle ours = loadModule(kTestModule);
    ASSERT_NE(ours, nullptr);
    // Both opens refer to one loaded library, counted twice, so an address is the same through
    // either handle. Freeing ours leaves the foreign reference, which the adopted Module then
    // uses.
    EXPECT_EQ(::dlsym(ours, "qel_test_add"), findEntryPoint(foreign, "qel_test_add"));
    EXPECT_TRUE(freeModule(ours));
    Module adopted = Module::adopt(foreign);
    EXPECT_EQ(adopted.entryPoint("qel_test_add"), ::dlsym(foreign, "qel_test_add"));
}

TEST(Module, FailuresAreReportedNotSearchedElsewhere) {
    Module missing = Module::load("/no/such/libqel.so");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("/no/such/libqel.so"), std::string::npos) << missing.error();
    // glibc's dlopen takes an empty path for the main program, so load has to refuse it.
    EXPECT_FALSE(Module::load(""));
    // A null handle must not turn into a search of the whole process.
    EXPECT_EQ(findEntryPoint(nullptr, "malloc"), nullptr);
    EXPECT_FALSE(freeModule(nullptr));
}

TEST(Module, LoadsTheTransportLibraryByPathAndBindsAName) {
    // A path with a slash in it keeps the loader from searching its usual folders for another
    // library of that name.
    Module parlex = Module::load(std::string(QELVAR_LIB_DIR) + "/libparlex.so");
    ASSERT_TRUE(parlex) << parlex.error();
    auto isOpen = reinterpret_cast<int (*)(int*)>(findEntryPoint(parlex.handle(), "COM_Is_Open"));
    ASSERT_NE(isOpen, nullptr);
    int kind = -1;
    EXPECT_EQ(isOpen(&kind), 0);  // nothing is open in a fresh process
    // Still the value set before the call: with nothing open, the function leaves its output
    // alone.
    EXPECT_EQ(kind, -1);
}

TEST(Module, BindsACppEntryPointByTheSymbolKeptBesideItsDeclaration) {
    EXPECT_TRUE(matchesDeclaration(kQeltestScaled)) << demangle(kQeltestScaled.symbol).value_or("?");
    // A mangled name carries the parameter types, so a declaration with long in place of the
    // 32-bit integer no longer fits the same symbol.
    EXPECT_FALSE(matchesDeclaration({"qeltest::scaled(long, char const*)", kQeltestScaled.symbol}));
    EXPECT_FALSE(demangle("not a symbol"));

    Module module = Module::load(kTestModule);
    ASSERT_TRUE(module) << module.error();
    std::int32_t (*scaled)(std::int32_t, const char*) = nullptr;
    // The binder fills the pointer through a reference and is gone at the end of this statement.
    // The pointer outlasts it, but may be called only while module keeps the library loaded.
    ProcBinder(scaled, module.handle(), kQeltestScaled);
    EXPECT_EQ(scaled(3, "k"), 3000);
}

}  // namespace
}  // namespace qel::module
