// The core library as a client sees it: loaded with dlopen from the library
// folder and used only through names looked up in it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tests/support/loaded_library.h"

#include <cstdint>
#include <string>

namespace {

class LoadedCoreLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_) << library_.error(); }

    // F is the full function pointer type. dlsym knows no signatures, so a wrong F compiles and
    // goes wrong only at the call. A missing name is recorded as a failure but still returns null,
    // so callers assert on the result before using it.
    template <class F>
    F entry(const char* name) {
        void* address = ::dlsym(handle_, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<F>(address);
    }

    qel::test::LoadedLibrary library_{"libqelvardll.so"};
    // Must stay declared after library_, because members are initialised in declaration order and
    // this one reads the loaded handle.
    void* const handle_ = library_.get();
};

TEST_F(LoadedCoreLibrary, ExportsItsFrameByNameAndHidesTheRest) {
    const auto setInitFile = entry<const char* (*)(const char*)>("ENV_SetInitFile");
    const auto title = entry<const char* (*)()>("ENV_Get_VQB_TITLE");
    const auto setErr = entry<void (*)(std::uint32_t)>("ERR_SetErrID");
    const auto getErr = entry<std::uint32_t (*)()>("ERR_GetErrID");
    const auto happen = entry<std::int32_t (*)(std::int32_t)>("EVT_Happen");
    const auto bind = entry<std::int32_t (*)(void*)>("ENV_SetParlexInstance");
    ASSERT_TRUE(setInitFile && title && setErr && getErr && happen && bind);
    for (const char* name : {"QDB_EventLoop", "P_fopen", "P_printf", "LOAD_Close",
                             "WritePrivateProfileInt", "EVT_SetHWND", "qdbCreateGenericDialog"}) {
        EXPECT_NE(::dlsym(handle_, name), nullptr) << name;
    }
    EXPECT_EQ(::dlsym(handle_, "_ZN3qel4core9coreFrameEv"), nullptr);  // internals stay hidden

    EXPECT_STREQ(title(), "Qelvar");
    // The error number set here must still be there after an event has been delivered, so 6609 is
    // read back only after EVT_Happen.
    setErr(6609);
    EXPECT_EQ(happen(1009), 1);
    EXPECT_EQ(getErr(), 6609u);

    // RTLD_LOCAL keeps the transport's symbols out of the global scope, so the binding has to go
    // through the handle passed in.
    void* transport = ::dlopen(QEL_FAKE_TRANSPORT_FULL, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(transport, nullptr) << ::dlerror();
    EXPECT_EQ(bind(transport), 1);
    ::dlclose(transport);
}

TEST_F(LoadedCoreLibrary, TakesTheTransportLibrarysHandle) {
    const std::string path = std::string(QELVAR_LIB_DIR) + "/libparlex.so";
    void* transport = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(transport, nullptr) << ::dlerror();
    // One entry point stands for the whole set: without COM_Open there is nothing to bind, and the
    // test is skipped rather than failed.
    if (!::dlsym(transport, "COM_Open")) {
        ::dlclose(transport);
        // GTEST_SKIP returns from the test at once, so the handle has to be closed before it.
        GTEST_SKIP() << "the transport library exports no COM_ functions yet";
    }
    const auto bind = entry<std::int32_t (*)(void*)>("ENV_SetParlexInstance");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind(transport), 1);
    ::dlclose(transport);
}

}  // namespace
