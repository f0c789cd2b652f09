// Location lists evaluated against qelvarsim: registers and memory set
// through target control, read back by the location evaluation in the
// debugging information's register numbering and the target's byte order.
#include "tests/support/target_fixture.h"

#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/in1.h"
#include "core/cppdb/location_evaluator.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/target/error_state.h"

#include <memory>
#include <optional>
#include <vector>

namespace qel::test {
namespace {

using core::cppdb::frameBaseState;

constexpr std::uint32_t kOpAddr = 0x03, kOpDeref = 0x06, kOpReg0 = 0x50, kOpBreg0 = 0x70,
                        kOpFbreg = 0x91, kOpBregx = 0x92, kOpDerefSize = 0x94;
constexpr std::int32_t kWalkStart = 258, kWalkOn = 259;

constexpr std::uint32_t neg(std::int32_t v) { return static_cast<std::uint32_t>(v); }

struct Step {
    std::uint32_t op, a = 0, b = 0;
};

CVLocationImpl* makeStep(const Step& s) {
    auto* step = new CVLocationImpl;
    step->SetOp(s.op);
    step->SetOperand1(s.a);
    step->SetOperand2(s.b);
    return step;
}

// Owns the steps of one list.
class Steps {
public:
    Steps(std::initializer_list<Step> steps) {
        for (const Step& s : steps) owned_.emplace_back(makeStep(s));
        for (auto& s : owned_) list_.push_back(s.get());
    }
    const CVLocationList* list() const { return &list_; }

private:
    std::vector<std::unique_ptr<CVLocationImpl>> owned_;
    CVLocationList list_;
};

struct Evaluated {
    std::uint32_t value;
    int isRegister;
};

std::optional<Evaluated> evaluate(const CVLocationList* list) {
    Evaluated e{0, -1};
    if (!Location2Addr(list, &e.value, &e.isRegister)) return std::nullopt;
    return e;
}

std::optional<Evaluated> evaluate(std::initializer_list<Step> steps) {
    Steps s(steps);
    return evaluate(s.list());
}

// A register's content as the evaluation sees it inside an expression.
std::uint32_t debugRegister(std::uint32_t number) {
    const auto e = number < 32 ? evaluate({{kOpBreg0 + number, 0}}) : evaluate({{kOpBregx, number, 0}});
    return e ? e->value : 0xDEADBEEF;
}

class LocationOverTarget : public TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        frameBaseState() = {};
    }
    void TearDown() override {
        LoadDebugInfo::Clear();
        LoadDebugInfo::SetFormatType(0);
        LoadDebugInfo::SetCrossType(0);
        frameBaseState() = {};
        TargetTest::TearDown();
    }

    void setRegisters(std::initializer_list<std::pair<std::int32_t, std::uint32_t>> values) {
        for (const auto& [number, value] : values)
            ASSERT_EQ(IN1_Put_reg(number, std::int32_t(value)), 1)
                << "register " << number << " error " << core::errorState().error();
    }
};

TEST_P(LocationOverTarget, RegistersReadInTheDebuggingNumberingFromTheSelectedBank) {
    setRegisters({{0, 0x1234}, {1, 0xA5C3}, {2, 0xBEEF}, {3, 0x0102}, {4, 0x123456}, {5, 0x00ABCD},
                  {6, 0x3000}, {7, 0x4000}, {8, 0x5678}, {10, 0x0BAD}, {14, 0x5000}, {15, 0x4100},
                  {16, 0x6000}, {17, 0x7000}, {20, 0x0F1234}});
    struct Case {
        std::uint32_t flg, number, value;
    };
    const std::vector<Case> cases{
        {0, 1, 0x34},           {0, 2, 0x12},           {0, 3, 0xC3},       {0, 4, 0xA5},
        {0, 5, 0x1234},         {0, 6, 0xA5C3},         {0, 7, 0xBEEF},     {0, 8, 0x0102},
        {0, 9, 0x123456},       {0, 10, 0x00ABCD},      {0, 11, 0x3000},    {0, 13, 0x0F1234},
        {0, 14, 0x000F},        {0, 15, 0x1234},        {0, 16, 0x7000},    {0, 17, 0x7000},
        {0, 18, 0x6000},        {0, 19, 0x4000},        {0, 21, 0xBEEF1234}, {0, 22, 0x0102A5C3},
        {0, 23, 0xABCD3456},    {0, 0, 0},              {0, 24, 0},
        // Bank 1 for R0..SB and the pairs; the stack bit chooses USP for SP.
        {0x10, 5, 0x5678},      {0x10, 21, 0x0BAD5678}, {0x10, 11, 0x5000}, {0x10, 19, 0x4100},
        {0x10, 20, 0x10},       {0x80, 16, 0x6000},     {0x80, 17, 0x7000},
        // IPL and the flag bits.
        {0x50A5, 32, 5},        {0x50A5, 33, 1},        {0x50A5, 34, 0},    {0x50A5, 38, 1},
        {0x50A5, 40, 1},        {0x50A5, 37, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "FLG " << std::hex << c.flg << " register " << std::dec << c.number);
        setRegisters({{18, c.flg}});
        EXPECT_EQ(debugRegister(c.number), c.value);
    }
    // A lone register step names the register instead of reading it.
    const auto named = evaluate({{kOpReg0 + 5}});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->value, 5u);
    EXPECT_EQ(named->isRegister, 1);
}

TEST_P(LocationOverTarget, FrameRelativeLocationsUseTheFrameBaseRegisterOfTheSelectedBank) {
    setRegisters({{6, 0x3000}, {14, 0x5000}, {18, 0}});
    core::cppdb::SetLocationScope();
    auto e = evaluate({{kOpFbreg, neg(-4)}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x2FFCu);
    EXPECT_EQ(e->isRegister, 0);

    // A pointer kept in the frame: the address size is three bytes, least
    // significant first; the fourth byte is not part of it.
    poke(0x2FFC, {0x56, 0x34, 0x12, 0x99});
    e = evaluate({{kOpFbreg, neg(-4)}, {kOpDeref}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x123456u);
    e = evaluate({{kOpFbreg, neg(-4)}, {kOpDerefSize, 2}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x3456u);

    setRegisters({{18, 0x10}});
    core::cppdb::SetLocationScope();
    e = evaluate({{kOpFbreg, neg(-4)}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x4FFCu);
}

TEST_P(LocationOverTarget, AbsoluteLocationsReadMemoryPastTheReadCache) {
    const auto e = evaluate({{kOpAddr, 0x8000}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x8000u);
    EXPECT_EQ(e->isRegister, 0);

    poke(0x8000, {0x01, 0x02, 0x03, 0x04});
    std::uint8_t cached[4] = {};
    ASSERT_EQ(IN1_Get_Mem(0x8000, 4, cached), 1);
    resetFramesSent();
    ASSERT_EQ(IN1_Get_Mem(0x8000, 4, cached), 1);
    ASSERT_EQ(framesSent(), 0u) << "the second cached read should cost nothing";

    for (int round = 0; round < 2; ++round) {
        resetFramesSent();
        const auto value = evaluate({{kOpAddr, 0x8000}, {kOpDerefSize, 4}});
        ASSERT_TRUE(value);
        EXPECT_EQ(value->value, 0x04030201u);
        EXPECT_GT(framesSent(), 0u) << "round " << round << " answered from the cache";
    }
}

// One unit with main at 0x1000-0x10FF whose frame base is SP + 2 and whose
// saved frame base lies 6 bytes below its frame base; local x at fbreg -4.
void loadProgramWithFrameBaseList() {
    namespace LD = LoadDebugInfo;
    LD::Clear();
    LD::Init();
    LD::SetFormatType(3);
    LD::SetCrossType(15);
    LD::AddFileScope("main.c", 0x1000, 0x1FFF, 1);
    auto* main = new CVFunctionImpl;
    main->SetLowAddr(0x1000);
    main->SetHighAddr(0x10FF);
    main->SetExternal(1);
    LD::AddFunction("main", main, 200, kScopeGlobal);
    CVLocalScope* scope = LD::AddLocalScope("main", 0x1000, 0x10FF);
    scope->GetFrameBase()->push_back(makeStep({kOpBreg0 + 16, 2}));
    scope->SetOffsetFromPrevFBpos(-6);
    auto* x = new CVVariableImpl;
    x->GetLocation()->push_back(makeStep({kOpFbreg, neg(-4)}));
    LD::AddVariable("x", x, 300);
    LD::EndScope(0x10FF);
    LD::EndScope();
    LD::EndAllScopes();
}

TEST_P(LocationOverTarget, TheScopesFrameBaseListAndSavedFrameBaseOffsetComeFromTheDatabase) {
    loadProgramWithFrameBaseList();
    setRegisters({{18, 0}, {17, 0x7000}, {6, 0x3000}});

    // Selecting main's scope evaluates its frame-base list against SP.
    ASSERT_EQ(CEXP_Set_Scope(0x1010), 1);
    EXPECT_EQ(frameBaseState().current, 0x7002u);
    const CVVariable* x = RefDebugInfo::Name2Vari("x");
    ASSERT_NE(x, nullptr);
    const auto e = evaluate(x->GetLocation());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, 0x6FFEu);
    EXPECT_EQ(e->isRegister, 0);
    EXPECT_EQ(CEXP_Set_Scope(0x0800), 0);  // outside every scope

    // The call-stack walk finds the caller's frame base where main's scope
    // says it was saved: FB - 6, then the return address.
    poke(0x2FFA, {0x00, 0x31, 0x00, 0x00, 0x40, 0x12, 0x00, 0x00});
    ASSERT_EQ(IN1_Put_PC(0x1010), 1);
    std::uint32_t address = 0;
    std::uint32_t frameBase = 0;
    ASSERT_EQ(IN1_WhereAddr(&address, &frameBase, kWalkStart), 1);
    EXPECT_EQ(address, 0x1010u);
    EXPECT_EQ(frameBase, 0x3000u);
    ASSERT_EQ(IN1_WhereAddr(&address, &frameBase, kWalkOn), 1);
    EXPECT_EQ(frameBase, 0x3100u);
}

INSTANTIATE_TEST_SUITE_P(Links, LocationOverTarget, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test
