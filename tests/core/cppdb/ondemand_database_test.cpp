// The on-demand database over the small program of debug_program_fixture:
// its private folder and unit files, and the answers that come from reading
// units back into the query families' caches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/cppdb/cppdb_on_demand.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"
#include "debug_program_fixture.h"
#include "platform/system/temporary_files.h"

namespace {

namespace fs = std::filesystem;
namespace LD = LoadDebugInfo;
namespace RD = RefDebugInfo;

constexpr std::uint32_t kOpPlusUconst = 0x23;

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777u) : 0u;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OnDemandDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        LD::Clear();
        LD::IsOnDemand(1);
        LD::OnDemandTempDir(temp_.path().c_str());
        LD::VqName("Qel var/1.0");
        program_ = std::make_unique<DebugProgram>();
        db_ = dynamic_cast<CCppDBOnDemand*>(GetCppDB());
        ASSERT_NE(db_, nullptr);
    }
    void TearDown() override {
        program_.reset();
        LD::IsOnDemand(0);
        LD::VqName("");
        LD::OnDemandTempDir("");
    }
    std::size_t reads() const { return db_->store().reads(); }

    qel::system::TemporaryFolder temp_{"qelvar_ondemand_db_"};
    std::unique_ptr<DebugProgram> program_;
    CCppDBOnDemand* db_ = nullptr;
};

TEST_F(OnDemandDatabase, KeepsItsUnitsInAPrivateFolderAndLeavesNothingBehind) {
    const fs::path folder = db_->store().folder();
    EXPECT_EQ(folder.parent_path(), temp_.path());
    // The product name keeps letters, digits, "_" and "-" only.
    EXPECT_EQ(folder.filename().string().substr(0, 10), "~Qelvar10-");
    EXPECT_EQ(folder.filename().string().size(), 16u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // As at a load's end: the files handed to the writer are written.
    EXPECT_TRUE(db_->storageFailure().empty());
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"00000001.tmp", "00000002.tmp", "lock"}));
    EXPECT_EQ(modeOf(folder / "00000001.tmp"), 0600u);
    // The names given later change only what the getters say.
    db_->SetProductName("Other");
    db_->SetTempDir("/nowhere");
    EXPECT_STREQ(db_->GetProductName(), "Other");
    EXPECT_NE(RD::Addr2Func(0x2010), nullptr);
    program_.reset();
    EXPECT_TRUE(namesIn(temp_.path()).empty());
}

TEST_F(OnDemandDatabase, QueriesReadUnitsBackAndAFamilyAskingForItsUnitAgainReadsNothing) {
    ASSERT_TRUE(RD::SetCurrentScope(0x1025));
    // Each query family has its own copy of a unit: records compare by value.
    ASSERT_NE(RD::GetCurrentFunc(), nullptr);
    EXPECT_STREQ(RD::GetCurrentFunc()->GetName(), "main");
    EXPECT_STREQ(RD::GetCurrentFileName(), "main.c");
    const CVVariable* inner = RD::Name2Vari("i");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner, RD::ID2Vari(ids::kInnerI));
    std::int32_t offset = 0;
    ASSERT_TRUE(RD::GetOffsetFromPrevFBpos(&offset));
    EXPECT_EQ(offset, -6);
    ASSERT_NE(RD::GetCurrentFrameBase(), nullptr);
    EXPECT_EQ(RD::GetCurrentFrameBase()->size(), 1u);

    const std::size_t before = reads();
    ASSERT_TRUE(RD::SetCurrentScope(0x1050));  // the same unit
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(RD::Name2Vari("i"), RD::ID2Vari(ids::kI));

    // Outside every unit: false, and the unit stays held.
    EXPECT_FALSE(RD::SetCurrentScope(0xFFFF0000u));
    EXPECT_STREQ(RD::GetCurrentFileName(), "main.c");
}

TEST_F(OnDemandDatabase, AVariableOfAUnitNoCacheHoldsIsFoundOnlyOnceItsUnitIsRead) {
    // Unit 2 is not the lowest unit, and nothing has read it yet.
    EXPECT_EQ(RD::ID2Vari(ids::kUtilCache), nullptr);
    ASSERT_TRUE(RD::SetCurrentScope(0x2010));
    const CVVariable* cache = RD::ID2Vari(ids::kUtilCache);
    ASSERT_NE(cache, nullptr);
    EXPECT_STREQ(cache->GetName(), "cache");
    // Global variables are resident copies: found without any unit.
    EXPECT_NE(RD::Name2Vari("counter", kScopeGlobal), nullptr);
}

TEST_F(OnDemandDatabase, OnlyTopLevelScopesPlaceAnAddressInAUnit) {
    std::uint32_t unit = 0;
    const char* name = nullptr;
    ASSERT_TRUE(RD::Addr2CompUnit(0x1250, &unit, &name));
    EXPECT_EQ(unit, ids::kMainUnit);
    EXPECT_STREQ(name, "main.c");
    // Inside main.c's declared range, between its functions' scopes.
    EXPECT_FALSE(RD::Addr2CompUnit(0x1190, &unit, &name));
    EXPECT_EQ(RD::Addr2Func(0x1190), nullptr);
    EXPECT_STREQ(RD::Addr2Func(0x2000)->GetName(), "util");
}

TEST_F(OnDemandDatabase, GetNextFuncContinuesInTheUnitTheFunctionCacheHolds) {
    std::uint32_t id = 0;
    ASSERT_TRUE(RD::GetFirstFunc(ids::kMainUnit, &id));
    // A function query reads unit 2 into the same cache.
    ASSERT_NE(RD::Name2Func("util"), nullptr);
    EXPECT_FALSE(RD::GetNextFunc(&id));
}

TEST_F(OnDemandDatabase, MembersAddedToAResidentClassWhileAUnitIsOpenOutliveTheUnit) {
    const CVType* derived = RD::Name2Type("Derived", kScopeGlobal);
    ASSERT_NE(derived, nullptr);
    const CVVariable* count = derived->FindMember("count");
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count->GetName(), "count");
    EXPECT_EQ(derived->FindMemberType("Inner"), ids::kInner);
    const CVFunction* get = RD::Name2Func("get", "Derived::");
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->GetLowAddr(), 0x1300u);
}

// A program reader appends base-class records to the class id2type gives it,
// which for a global class is the resident copy; the record itself belongs
// to the unit being read and its place is taken by the next unit's records.
TEST_F(OnDemandDatabase, BaseClassesAddedToAResidentClassWhileAUnitIsOpenOutliveTheUnit) {
    const auto expectBases = [](const char* when) {
        SCOPED_TRACE(when);
        const CVInheritInfoList& bases = *LD::id2type(ids::kDerived)->GetBaseClasses();
        ASSERT_EQ(bases.size(), 2u);
        EXPECT_EQ(bases[0]->GetBaseType(), ids::kBase);
        EXPECT_EQ(bases[1]->GetBaseType(), ids::kInner);
        EXPECT_EQ(bases[1]->GetAccessibility(), 2u);
        ASSERT_EQ(bases[1]->GetLocation()->size(), 1u);
        EXPECT_EQ((*bases[1]->GetLocation())[0]->GetOperand1(), 4u);
    };
    ASSERT_NE(LD::AddFileScope("more.c", 0x3000, 0x30FF, 7), nullptr);
    auto* added = new CVInheritInfoImpl;
    added->SetBaseType(ids::kInner);
    added->SetAccessibility(2);
    added->GetLocation()->push_back(makeStep(kOpPlusUconst, 4));
    LD::id2type(ids::kDerived)->AppendBaseClass(added);
    ASSERT_NE(LD::AddFileScope("last.c", 0x3100, 0x31FF, 8), nullptr);
    auto* local = new CVClassType;
    ASSERT_TRUE(LD::AddType("Local", local, 960, kScopeFile));
    auto* other = new CVInheritInfoImpl;
    other->SetBaseType(ids::kBase);
    other->GetLocation()->push_back(makeStep(kOpPlusUconst, 8));
    local->AppendBaseClass(other);
    expectBases("while the next unit is read");
    if (HasFailure()) return;  // the records the class lists are not its own
    LD::EndAllScopes();
    expectBases("after the load");
    // Clearing the database destroys the resident class with its bases.
    program_.reset();
}

TEST_F(OnDemandDatabase, FunctionsWithoutCodeArePassedOverAndOverloadsChosenByParameters) {
    EXPECT_EQ(RD::Name2FuncNoParens("f(long)")->GetLowAddr(), 0x1100u);
    std::vector<std::uint32_t> lows;
    for (const CVFunction* f = RD::Name2FuncNoParens("f"); f; f = RD::NextFunc())
        lows.push_back(f->GetLowAddr());
    EXPECT_EQ(lows, (std::vector<std::uint32_t>{0x1100, 0x1140}));
    EXPECT_EQ(RD::Name2Func("helper", ids::kMainUnit)->GetLowAddr(), 0x1200u);
    EXPECT_EQ(RD::Name2Func("helper", ids::kUtilUnit), nullptr);
    EXPECT_EQ(RD::Name2Func("util", static_cast<eScope>(4)), nullptr);
}

TEST_F(OnDemandDatabase, TemporaryTypesAreNumberedAboveEveryRecord) {
    CTypeList chain(3);
    chain[0].SetKind(TypeKind::kPointer);
    chain[1].SetKind(TypeKind::kPointer);
    chain[2].SetKind(TypeKind::kInt);
    const CVType* first = RD::NewTempType(&chain);
    ASSERT_NE(first, nullptr);
    const std::uint32_t base = first->GetRefType() - 2;
    EXPECT_GE(base, ids::kIntPtr);
    EXPECT_EQ(RD::ID2Type(base + 1), first);
    EXPECT_EQ(RD::ID2Type(base + 2)->GetRefType(), base + 3);
    EXPECT_EQ(RD::ID2Type(base + 3)->GetRefType(), 0u);
    CTypeList one(1);
    EXPECT_EQ(RD::ID2Type(base + 4), nullptr);
    const CVType* next = RD::NewTempType(&one);
    EXPECT_EQ(RD::ID2Type(base + 4), next);
    EXPECT_EQ(RD::NewTempType(nullptr), nullptr);
}

TEST_F(OnDemandDatabase, WritersRefuseAReusedUnitIdAndUnknownScopeKinds) {
    EXPECT_EQ(LD::AddFileScope("again.c", 0, 0xFF, ids::kUtilUnit), nullptr);
    EXPECT_EQ(db_->storageFailure(), "");
    EXPECT_EQ(namesIn(db_->store().folder()).size(), 3u);
    ASSERT_NE(LD::AddFileScope("new.c", 0x3000, 0x30FF, 7), nullptr);
    CVVariableImpl* v = makeVariable(ids::kInt);
    EXPECT_FALSE(LD::AddVariable("v", v, 900, static_cast<eScope>(5)));
    delete v;  // still the caller's
    CVFunctionImpl* f = makeFunction(0x3000, 0x30FF);
    EXPECT_FALSE(LD::AddFunction("again", f, ids::kUtil, kScopeFile));  // an id of unit 2
    delete f;
    // A type of kind 1 becomes resident at once.
    auto* t = new CVBaseType(TypeKind::kInt, 8, true);
    ASSERT_TRUE(LD::AddType("wide", t, 950, kScopeGlobal));
    EXPECT_STREQ(LD::id2type(950)->GetName(), "wide");
    EXPECT_NE(LD::id2type(950), t);
    LD::EndAllScopes();
    EXPECT_EQ(db_->storageFailure(), "");
    EXPECT_EQ(namesIn(db_->store().folder()).size(), 4u);
}

}  // namespace
