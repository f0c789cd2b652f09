// An ELF program with DWARF 2 information (nested lexical blocks included),
// built by the system's compiler, through the whole load: symbols, units and
// lines into the tables and the database, its code downloaded.
#include "core/api/cppdb.h"
#include "core/api/load.h"
#include "core/debuginfo/block_arena.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_variable.h"
#include "core/debuginfo/small_block_pools.h"
#include "core/target/error_state.h"
#include "pipeline_fixture.h"

#include <gtest/gtest.h>

namespace qel::core::loaders {
namespace {

using test::kSectionsCrossType;

class ElfLoadTest : public test::PipelineTest {
protected:
    static std::string build() { return test::dwarfProgram(); }
};

TEST_F(ElfLoadTest, ProgramIsReadDownloadedAndQueryable) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    ASSERT_EQ(LOAD_File(elf.c_str(), "", 4, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar"), 1)
        << errorState().error() << " " << errorState().text(0);
    EXPECT_EQ(takeEvents(), (std::vector<std::intptr_t>{1034, 1010}));

    const std::string text = folder_.path("text.bin");
    ASSERT_TRUE(test::run("objcopy -O binary -j .text '" + elf + "' '" + text + "'"));
    const auto code = test::readBytes(text);
    ASSERT_FALSE(code.empty());
    for (std::size_t i = 0; i < code.size(); ++i)
        ASSERT_EQ(target_->memory[0x10000 + static_cast<std::uint32_t>(i)], code[i]) << i;

    std::uint32_t mainAddress = 0;
    ASSERT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 1);
    std::uint16_t line = 0;
    const char* file = nullptr;
    EXPECT_EQ(LOAD_AddrToLine(mainAddress, &line, &file), 1);
    EXPECT_GT(line, 0);
    ASSERT_NE(LOAD_GetOBJname(2), nullptr);
    EXPECT_EQ(LOAD_ChkSrcInfo(), 1);
}

TEST_F(ElfLoadTest, SymbolsOnlyLoadDownloadsNothing) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    ASSERT_EQ(LOAD_File(elf.c_str(), "", 5, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar"), 1)
        << errorState().error();
    EXPECT_TRUE(target_->memory.empty());
    std::uint32_t mainAddress = 0;
    EXPECT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 1);
}

// The blocks of the program's record lists: during the load they come from
// the database's arena, a look-up afterwards makes its name map there too,
// and the release takes them all along, leaving the shared pools as they
// were. The evaluator's temporary types after the load change nothing in
// that; a variable written after the load makes the release destroy the
// records one by one instead, with the same outcome.
TEST_F(ElfLoadTest, ReleaseGivesBackEveryBlockOfTheProgramsRecords) {
    using qel::core::debuginfo::BlockArena;
    using qel::core::debuginfo::blockPoolFor;
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    enum class After { Nothing, TempType, Variable };
    for (const After after : {After::Nothing, After::TempType, After::Variable}) {
        const int c = static_cast<int>(after);
        std::vector<std::size_t> before;
        for (std::size_t bytes : {8, 16, 32, 40, 48, 64}) before.push_back(blockPoolFor(bytes).liveBlocks());
        ASSERT_EQ(LOAD_File(elf.c_str(), "", 5, 3, kSectionsCrossType, nullptr, 0, "", "Qelvar"), 1)
            << errorState().error();
        ASSERT_NE(BlockArena::existing(), nullptr);
        EXPECT_GT(BlockArena::existing()->liveBlocks(), 0u);
        EXPECT_EQ(BlockArena::current(), nullptr) << "only while the load reads";

        std::uint32_t mainAddress = 0;
        ASSERT_EQ(LOAD_SymToVal(0, "main", &mainAddress), 1);
        ASSERT_TRUE(RefDebugInfo::SetCurrentScope(mainAddress + 4));
        const CVLocalScope* scope = RefDebugInfo::GetCurrentScope();
        ASSERT_NE(scope, nullptr);
        // The loop's block, which names i: its map is made now.
        ASSERT_FALSE(scope->GetSubScopes()->empty());
        EXPECT_EQ(scope->GetSubScopes()->front()->GetVariableNames()->count("i"), 1u);
        EXPECT_NE(RefDebugInfo::Name2Func("twice"), nullptr);
        if (after == After::TempType) {
            CTypeList chain(2);
            chain[0].SetKind(TypeKind::kPointer);
            chain[1].SetKind(TypeKind::kInt);
            EXPECT_NE(RefDebugInfo::NewTempType(&chain), nullptr);
        } else if (after == After::Variable) {
            ASSERT_TRUE(LoadDebugInfo::AddVariable("late", new CVVariableImpl, 0x7FFFFFF0u, kScopeNone));
        }

        LOAD_Inval();
        EXPECT_EQ(BlockArena::existing(), nullptr) << c;
        std::size_t i = 0;
        for (std::size_t bytes : {8, 16, 32, 40, 48, 64})
            EXPECT_EQ(blockPoolFor(bytes).liveBlocks(), before[i++]) << bytes << " case " << c;
        ASSERT_EQ(LOAD_Init(), 1);
    }
}

TEST_F(ElfLoadTest, AnUnknownToolChainIsRefusedWith1583) {
    const std::string elf = build();
    if (elf.empty()) FAIL() << "gcc -m32 is not usable here";
    EXPECT_EQ(LOAD_File(elf.c_str(), "", 4, 3, -1, nullptr, 0, "", ""), 0);
    EXPECT_EQ(errorState().error(), 1583u);
    EXPECT_TRUE(target_->memory.empty());
}

TEST_F(ElfLoadTest, ABrokenElfFileFailsAndLeavesEmptyTables) {
    const std::string bad = folder_.path("bad.elf");
    test::writeText(bad, std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(40, '\0'));
    EXPECT_EQ(LOAD_File(bad.c_str(), "", 4, 3, kSectionsCrossType, nullptr, 0, "", ""), 0);
    EXPECT_NE(errorState().error(), 0u);
    EXPECT_EQ(LOAD_IsLoading(), 0);
    EXPECT_EQ(LOAD_ChkSrcInfo(), 0);
    EXPECT_EQ(takeEvents(), (std::vector<std::intptr_t>{1034, 1010, 1009}));
}

}  // namespace
}  // namespace qel::core::loaders
