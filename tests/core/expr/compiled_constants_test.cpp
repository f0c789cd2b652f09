// The firmware's constants that gcc keeps only as their values once it
// optimises (util.c), built at every level, loaded into qelvarsim with the
// in-memory and the on-demand database, and printed as gdb prints them;
// what has no address is refused an address, where at -O0 it has the one
// gdb gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chain_text.h"
#include "compiled_program_fixture.h"
#include "core/api/cexp.h"
#include "core/api/err.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "gdb_print_fixture.h"
#include "tests/support/firmware_program.h"
#include "tests/support/target_fixture.h"

namespace qel::test {
namespace {

struct Printed {
    bool answered = false;
    std::string value;
    std::uint32_t error = 0;
};

class CompiledConstants : public TargetTest {
protected:
    void TearDown() override {
        LOAD_Inval();
        std::error_code ignored;
        std::filesystem::remove_all(units_, ignored);
        TargetTest::TearDown();
    }

    ::testing::AssertionResult load(FirmwareLevel level, bool onDemand) {
        const FirmwareProgram& program = firmwareProgram(level);
        if (!program) return ::testing::AssertionFailure() << program.error;
        LOAD_Inval();
        std::filesystem::create_directories(units_);
        if (LOAD_File(program.path.c_str(), "", 4, kElfFile, kCrossTools, nullptr, onDemand ? 1 : 0,
                      onDemand ? units_.c_str() : "", "Qelvar") != 1)
            return ::testing::AssertionFailure() << "the load failed: ERROR " << ERR_GetErrID();
        if (LOAD_FuncIn2("util.c", "path_depth", &scope_) != 1)
            return ::testing::AssertionFailure() << "no path_depth in util.c";
        return ::testing::AssertionSuccess();
    }

    // The watch form's decimal text where the program stands in path_depth.
    Printed print(const std::string& text) {
        core::errorState().clear();
        Symbol_Node_tag* raw = nullptr;
        if (CEXP_Get_Symbol_Node(text.c_str(), &raw) != 1) return {false, "<no parse>", ERR_GetErrID()};
        Chain chain(raw);
        ANSWER_tag* a = CEXP_Gen_Tree(chain.get(), scope_);
        if (!a) return {false, "", ERR_GetErrID()};
        std::vector<char> type(1024), value(1024), detail(16384);
        if (CEXP_Print_Watch_DATA_QDB(a, type.data(), value.data(), detail.data(), Radix(2)) != 1)
            return {false, "", ERR_GetErrID()};
        return {true, value.data(), 0};
    }

    std::filesystem::path units_ =
        std::filesystem::temp_directory_path() / ("qelvar_constants_" + std::to_string(::getpid()));
    std::uint32_t scope_ = 0;
};

TEST_P(CompiledConstants, ValuesAsGdbPrintsThemAndNoAddressWhereGccKeptNone) {
    ASSERT_TRUE(connect({}));
    // A file-local of each width gcc folds, and a local of the function.
    const std::vector<std::string> names{"sep", "bias", "magic", "big", "half", "sep+1", "bias*2"};
    // Arithmetic keeps a char operand's type here, where gdb promotes it:
    // the number is compared.
    const std::size_t arithmetic = 5;
    for (const FirmwareLevel level : kFirmwareLevels) {
        const FirmwareProgram& program = firmwareProgram(level);
        ASSERT_TRUE(program) << program.error;
        const auto printed = gdbPrinted(program.path, names, "");
        const auto step = gdbPrinted(program.path, {"path_depth::step"}, "");
        const auto address = gdbPrinted(program.path, {"&sep"}, "");
        if (!printed[0]) FAIL() << "gdb is not usable here";
        for (const bool onDemand : {false, true}) {
            SCOPED_TRACE(std::string(firmwareLevelFlag(level)) + (onDemand ? " on demand" : " in memory"));
            ASSERT_TRUE(load(level, onDemand));
            for (std::size_t i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i]);
                ASSERT_TRUE(printed[i]) << "gdb cannot print it";
                const Printed ours = print(names[i]);
                ASSERT_TRUE(ours.answered) << "ERROR " << ours.error;
                if (i >= arithmetic)
                    EXPECT_EQ(std::stol(ours.value), std::stol(*printed[i])) << ours.value;
                else if (names[i] == "half")
                    EXPECT_EQ(std::strtod(ours.value.c_str(), nullptr), std::strtod(printed[i]->c_str(), nullptr));
                else
                    EXPECT_EQ(ours.value, *printed[i]);
            }
            // Where gdb knows the local without a frame, it holds a value only.
            if (step[0]) {
                const Printed ours = print("step");
                ASSERT_TRUE(ours.answered) << "ERROR " << ours.error;
                EXPECT_EQ(ours.value, *step[0]);
            }
            const Printed at = print("&sep");
            // gdb: "Can't take address of "sep" which isn't an lvalue."
            if (address[0]) {
                ASSERT_TRUE(at.answered) << "ERROR " << at.error;
                EXPECT_EQ(std::stoul(at.value, nullptr, 16), std::stoul(*address[0], nullptr, 16));
            } else {
                EXPECT_FALSE(at.answered) << at.value;
                EXPECT_EQ(at.error, 6426u) << "Can't get address value.";
                // Nor can it be written: it lies nowhere.
                const Printed written = print("sep = 3");
                EXPECT_FALSE(written.answered);
                EXPECT_EQ(written.error, 6410u) << "cannot assign";
                EXPECT_EQ(print("sep").value, *printed[0]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Simulated, CompiledConstants, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
