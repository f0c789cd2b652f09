#include "transport/transport_error.h"

#include <gtest/gtest.h>

#include <array>
#include <dlfcn.h>

#include "tests/support/loaded_library.h"

namespace qel::testing {
namespace {

// The core binds all eleven entry points by name from the library file and
// refuses it unless every one is there.
constexpr std::array<const char*, 11> kEntryPoints = {
    "COM_Open",         "COM_Close",           "COM_SetTimeOut",       "COM_SendBlock",
    "COM_ReceiveBlock", "COM_ReceivePolling",  "COM_Return_data_size", "COM_GetLastError",
    "COM_Is_Open",      "COM_Lock",            "COM_UnLock"};

TEST(LibraryBinding, EveryEntryPointIsBoundByNameFromTheLibraryFile) {
    ::qel::test::LoadedLibrary library("libparlex.so");
    ASSERT_TRUE(library) << library.error();
    for (const char* name : kEntryPoints) EXPECT_NE(dlsym(library.get(), name), nullptr) << name;

    auto close = reinterpret_cast<int (*)()>(dlsym(library.get(), "COM_Close"));
    auto lastError = reinterpret_cast<std::int32_t (*)()>(dlsym(library.get(), "COM_GetLastError"));
    ASSERT_TRUE(close && lastError);
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(lastError(), qel::transport::error::kNotConnected);
    // Nothing else of the library is visible from outside.
    EXPECT_EQ(dlsym(library.get(), "_ZN3qel9transport16transportLibraryEv"), nullptr);
}

}  // namespace
}  // namespace qel::testing
