// The database as other libraries bind it: the mangled names kept beside
// the declarations, found in the built library, and the operations of the
// object in their fixed positions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tests/support/loaded_library.h"

#include <cstring>
#include <set>
#include <string>

#include "core/api/cppdb.h"

namespace {

class CoreLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_) << library_.error(); }
    qel::test::LoadedLibrary library_{"libqelvardll.so"};
    void* const handle_ = library_.get();
};

TEST_F(CoreLibrary, ExportsEveryKeptSymbolUnderItsDeclaration) {
    std::set<std::string> declarations;
    for (const auto& entry : kCppDbEntryPoints) {
        SCOPED_TRACE(entry.declaration);
        EXPECT_TRUE(qel::module::matchesDeclaration(entry));
        EXPECT_NE(::dlsym(handle_, entry.symbol), nullptr);
        EXPECT_TRUE(declarations.insert(entry.declaration).second) << "listed twice";
    }
    for (const char* plain : {"GetCppDB", "GetFormatType", "GetCrossType", "HaveEntryPoint",
                              "GetEntryPoint", "SetEntryPoint", "IsTypedefFromNamespace",
                              "IsTypedef", "GetOffsetFromPrevFBpos", "Location2Addr"})
        EXPECT_NE(::dlsym(handle_, plain), nullptr) << plain;
}

TEST_F(CoreLibrary, KeepsTheNamesOtherLibrariesBind) {
    auto declared = [](const char* text) {
        for (const auto& entry : kCppDbEntryPoints)
            if (std::strcmp(entry.declaration, text) == 0) return true;
        return false;
    };
    EXPECT_TRUE(declared("Mangle::demangle(CVFunction const*)"));
    EXPECT_TRUE(declared("RefDebugInfo::Name2Vari(char const*, eScope)"));
    EXPECT_TRUE(declared("LoadDebugInfo::AddFileScope(char const*, unsigned int, unsigned int, unsigned int)"));
    EXPECT_TRUE(declared("RefDebugInfo::Name2Func(char const*, std::vector<CParameter, std::allocator<CParameter> > const*, char const*)"));
}

// On this ABI a pointer to a virtual member holds 1 + its byte offset in the
// table of operations.
template <class F>
std::ptrdiff_t slotOf(F f) {
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &f, sizeof words);
    EXPECT_EQ(words[0] & 1, 1) << "not virtual";
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(CppDbSlots, OperationsKeepTheirPositions) {
    using D = CCppDB;
    // The destructor takes the first two positions; the 76 others follow
    // without gap in the fixed order. Spot checks along the whole table.
    EXPECT_EQ(slotOf(&D::IsEmpty), 2);
    EXPECT_EQ(slotOf(&D::ID2Func), 7);
    EXPECT_EQ(slotOf(&D::GetNextFunc), 17);
    EXPECT_EQ(slotOf(static_cast<const CVVariable* (D::*)(const char*)>(&D::Name2Vari)), 18);
    EXPECT_EQ(slotOf(static_cast<const CVFunction* (D::*)(const char*, eScope)>(&D::Name2Func)),
              29);
    EXPECT_EQ(slotOf(&D::Addr2Func), 35);
    EXPECT_EQ(slotOf(&D::NextType), 42);
    EXPECT_EQ(slotOf(&D::NewTempType), 45);
    EXPECT_EQ(slotOf(&D::SetCurrentScope), 50);
    EXPECT_EQ(slotOf(&D::GetOffsetFromPrevFBpos), 56);
    EXPECT_EQ(slotOf(&D::AddSubScope), 57);
    EXPECT_EQ(slotOf(static_cast<void (D::*)()>(&D::EndScope)), 62);
    EXPECT_EQ(slotOf(&D::EndAllScopes), 63);
    EXPECT_EQ(slotOf(static_cast<bool (D::*)(const char*)>(&D::AddSrcName)), 74);
    EXPECT_EQ(slotOf(&D::id2vari), 75);
    EXPECT_EQ(slotOf(&D::id2type), 77);
}

}  // namespace
