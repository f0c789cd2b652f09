// The unit and function queries over the library's own database, filled
// through its writer exports as a program reader fills it.
#include "core/api/cppdb.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"

#include <gtest/gtest.h>

namespace qel::core::loaders {
namespace {

namespace LD = LoadDebugInfo;

// Owned by the database once registered.
CVFunctionImpl* function(std::uint32_t low, std::uint32_t high) {
    auto* f = new CVFunctionImpl;
    f->SetLowAddr(low);
    f->SetHighAddr(high);
    f->SetExternal(1);
    return f;
}

class DatabaseQueryTest : public test::PipelineTest {
protected:
    // Each function is added while its unit's scope is still open, so the order of these calls is
    // what ties main to main.c and helper to util.c.
    void SetUp() override {
        PipelineTest::SetUp();
        ASSERT_NE(GetCppDB(), nullptr);
        LD::AddFileScope("main.c", 0x1000, 0x10FF, 1);
        LD::AddSrcName("main.c");
        LD::AddSrcName("main.h");
        LD::AddFunction("main", function(0x1000, 0x10FF), 100, kScopeGlobal);
        LD::EndScope();
        // A unit without functions or sources; its low address 1 lies above its high address 0, so
        // the range holds no address. It sits in the middle so that the function walk has to pass
        // over it to get from main to helper.
        LD::AddFileScope("empty.c", 1, 0, 2);
        LD::EndScope();
        LD::AddFileScope("util.c", 0x1100, 0x11FF, 3);
        LD::AddFunction("helper", function(0x1100, 0x11FF), 200, kScopeFile);
        LD::EndAllScopes();
        // The tests compare exact error numbers, so anything the filling left behind is dropped
        // first.
        errorState().clear();
    }
};

TEST_F(DatabaseQueryTest, UnitsFunctionsAndSources) {
    // Mode 2 starts the walk over the units and mode 3 goes on from where the last call stopped.
    // Running off the end gives null and sets 1560.
    EXPECT_STREQ(LOAD_GetOBJname(2), "main.c");
    EXPECT_STREQ(LOAD_GetOBJname(3), "empty.c");
    EXPECT_STREQ(LOAD_GetOBJname(3), "util.c");
    EXPECT_EQ(LOAD_GetOBJname(3), nullptr);
    EXPECT_EQ(errorState().error(), 1560u);

    const char* name = nullptr;
    std::uint32_t start = 0, end = 0;
    std::vector<std::string> seen;
    // The first pass uses mode 2 and each later one mode 3, across all units. Both ends belong to
    // the function: 0x1000 to 0x10FF is written as 4096-4351.
    for (std::int32_t mode = 2; LOAD_GetFuncInfo(&name, &start, &end, mode); mode = 3)
        seen.push_back(std::string(name) + "@" + std::to_string(start) + "-" + std::to_string(end));
    EXPECT_EQ(seen, (std::vector<std::string>{"main@4096-4351", "helper@4352-4607"}));
    EXPECT_EQ(errorState().error(), 1568u);

    EXPECT_STREQ(LOAD_GetFUNCname("util.c", 2), "helper");
    EXPECT_STREQ(LOAD_GetSRCname2("main.c", 2), "main.c");
    // With a null unit name, mode 3 continues the main.c walk begun by the call just above, so
    // these two lines must stay in order.
    EXPECT_STREQ(LOAD_GetSRCname2(nullptr, 3), "main.h");
    std::uint32_t address = 0;
    EXPECT_EQ(LOAD_FuncIn2("util.c", "helper", &address), 1);
    EXPECT_EQ(address, 0x1100u);
    EXPECT_STREQ(LOAD_AddrToObj(0x1180), "util.c");
}

TEST_F(DatabaseQueryTest, AFailedLoadLeavesTheDatabaseEmpty) {
    const std::string file = folder_.path("prog.x");
    test::writeText(file, "x");
    // The file holds the single letter x, which cannot be read as format 6, so the load returns 0.
    EXPECT_EQ(LOAD_File(file.c_str(), "", 4, 6, -1, nullptr, 0, "", ""), 0);
    EXPECT_NE(GetCppDB(), nullptr);
    EXPECT_EQ(LOAD_GetOBJname(2), nullptr);
    EXPECT_EQ(errorState().error(), 1560u);
    // The format asked for is still set after the failure; only the contents are gone.
    EXPECT_EQ(GetFormatType(), 6);
}

TEST_F(DatabaseQueryTest, TheSettingsDrivenLoadConfiguresTheDatabase) {
    setting("OTHER", "FMT", "6");
    setting("OTHER", "OMF", "13");
    setting("OTHER", "ONDEMAND", "1");
    const std::string temp = folder_.path("temp");
    setting("INIT", "TEMP", temp);
    const std::string file = folder_.path("prog.abs");
    test::writeText(file, "x");
    // The load itself fails on this content, but the settings must have reached the database by
    // then, which the checks below read back.
    EXPECT_EQ(LOAD_File2(file.c_str(), 4), 0);
    EXPECT_EQ(errorState().error(), 1552u);
    EXPECT_EQ(RefDebugInfo::GetFormatType(), 6);
    EXPECT_EQ(RefDebugInfo::GetCrossType(), 13);
    EXPECT_EQ(RefDebugInfo::IsOnDemand(), 1);
    EXPECT_EQ(std::string(RefDebugInfo::OnDemandTempDir()), temp);
    EXPECT_STREQ(RefDebugInfo::VqName(), "Qelvar");
}

}  // namespace
}  // namespace qel::core::loaders
