// Location lists evaluated against a target whose registers and memory the
// test sets; the frame base as the selected call frame gives it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/cppdb/in1_location_target.h"
#include "core/cppdb/location_evaluator.h"
#include "debug_program_fixture.h"

namespace {

using qel::core::cppdb::frameBaseState;
using qel::core::cppdb::LocationTarget;
using qel::core::cppdb::ScopedLocationTarget;
using qel::core::cppdb::SelectedFrame;

// Registers and memory bytes that a test has not set read as zero, so a case has to set just what
// its steps use.
class FakeTarget : public LocationTarget {
public:
    // Two separate numberings: this map is indexed by the register numbers of the debugging
    // information, the next by the target's own.
    std::map<std::uint32_t, std::uint32_t> debugRegs;
    std::map<std::uint32_t, std::uint32_t> targetRegs;
    std::map<std::uint32_t, std::uint8_t> memory;
    std::optional<SelectedFrame> frame;

    std::uint32_t debugRegister(std::uint32_t n) override {
        auto it = debugRegs.find(n);
        return it != debugRegs.end() ? it->second : 0;
    }
    std::uint32_t targetRegister(std::uint32_t n) override {
        auto it = targetRegs.find(n);
        return it != targetRegs.end() ? it->second : 0;
    }
    std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) override {
        std::uint32_t value = 0;
        // Bytes are little-endian, so the loop starts at the highest address and shifts downwards:
        // 0x34, 0x12, 0x01 in ascending memory give 0x011234.
        for (std::uint32_t i = bytes; i-- > 0;) value = (value << 8) | memory[address + i];
        return value;
    }
    // A dereference without a size of its own therefore reads three bytes.
    std::uint32_t addressSize() override { return 3; }
    std::optional<SelectedFrame> selectedFrame() override { return frame; }
};

struct Step {
    std::uint32_t op, a = 0, b = 0;
};

// For a case that is to fail, value and isRegister are not compared; the outputs must then keep
// what they held before.
struct Case {
    const char* what;
    std::vector<Step> steps;
    bool ok;
    std::uint32_t value;
    int isRegister;
};

// Owns the steps of one list for the length of a case.
struct Steps {
    explicit Steps(const std::vector<Step>& steps) {
        for (const Step& s : steps) list.push_back(makeStep(s.op, s.a, s.b));
    }
    // The list holds plain pointers and this object owns them, so it must not be copied: both
    // copies would delete the same steps.
    ~Steps() {
        for (CVLocation* s : list) delete s;
    }
    CVLocationList list;
};

// Operands and results are unsigned, so negative numbers are written in two's complement: neg(-8)
// is 0xFFFFFFF8.
constexpr std::uint32_t neg(std::int32_t v) { return static_cast<std::uint32_t>(v); }

class Location : public ::testing::Test {
protected:
    // The three memory bytes start at 0x3FF8, which is the frame base 0x4000 less 8, where the
    // cases with fbreg -8 look. Current and saved frame base start out equal, so a test can tell
    // which of them a call has changed.
    void SetUp() override {
        target.debugRegs = {{5, 0x400}, {11, 0x3000}, {33, 1}};
        target.memory[0x3FF8] = 0x34;
        target.memory[0x3FF9] = 0x12;
        target.memory[0x3FFA] = 0x01;
        frameBaseState() = {0x4000, 0x4000};
    }
    // The frame-base state is shared by the whole process and has to be reset for the tests that
    // follow.
    void TearDown() override { frameBaseState() = {}; }

    FakeTarget target;
    // Declared after target so that it is built later and destroyed earlier: the evaluator never
    // has a target installed that is already gone.
    ScopedLocationTarget installed{target};
};

TEST_F(Location, StepsEvaluateAsTheStackMachineSays) {
    // Operations are written as DWARF codes. A lone register step names the register; followed by
    // more steps it pushes the content, so register 5 plus 4 gives 0x404. Values carry a sign of
    // their own: -7 divided by a signed 2 gives -3, but a literal 2 makes the division unsigned
    // and gives 0x7FFFFFFC. The mixed case runs 10 - 3 = 7, times 2 = 14, modulo 5 = 4.
    const std::vector<Case> cases{
        {"empty list yields the bottom entry", {}, true, 0, 0},
        {"single reg step names the register", {{0x55}}, true, 5, 1},
        {"regx names an extended register", {{0x90, 33}}, true, 33, 1},
        {"regx of an unmapped register is register 0", {{0x90, 7}}, true, 0, 1},
        {"reg inside an expression reads it", {{0x55}, {0x23, 4}}, true, 0x404, 0},
        {"breg adds its offset", {{0x75, neg(-4)}}, true, 0x3FC, 0},
        {"bregx through the map", {{0x92, 33, 10}}, true, 11, 0},
        {"fbreg relative to the frame base", {{0x91, neg(-8)}}, true, 0x3FF8, 0},
        {"absolute address", {{0x03, 0x8000}}, true, 0x8000, 0},
        {"deref reads an address-sized value", {{0x91, neg(-8)}, {0x06}}, true, 0x011234, 0},
        {"deref_size reads the given size", {{0x91, neg(-8)}, {0x94, 2}}, true, 0x1234, 0},
        {"signed division truncates to zero", {{0x09, neg(-7)}, {0x09, 2}, {0x1B}}, true,
         neg(-3), 0},
        {"a literal divisor makes it unsigned", {{0x09, neg(-7)}, {0x32}, {0x1B}}, true,
         neg(-7) / 2, 0},
        {"signed overflow of division wraps", {{0x0D, 0x80000000u}, {0x0D, neg(-1)}, {0x1B}},
         true, 0x80000000u, 0},
        {"abs of a signed value", {{0x0D, neg(-5)}, {0x19}}, true, 5, 0},
        {"abs of an unsigned value leaves it", {{0x0C, neg(-5)}, {0x19}}, true, neg(-5), 0},
        {"neg wraps", {{0x35}, {0x1F}}, true, neg(-5), 0},
        {"neg of zero", {{0x30}, {0x1F}}, true, 0, 0},
        {"shl shifts modulo 32", {{0x31}, {0x10, 33}, {0x24}}, true, 2, 0},
        {"shra copies the sign bit", {{0x0C, 0x80000000u}, {0x34}, {0x26}}, true, 0xF8000000u, 0},
        {"shr shifts in zeros", {{0x0C, 0x80000000u}, {0x34}, {0x25}}, true, 0x08000000u, 0},
        {"minus and mul and mod", {{0x3A}, {0x33}, {0x1C}, {0x32}, {0x1E}, {0x35}, {0x1D}}, true,
         4, 0},
        {"const8 forms are unsigned", {{0x0F, neg(-1)}, {0x19}}, true, neg(-1), 0},
        {"nop changes nothing", {{0x96}, {0x31}}, true, 1, 0},
        {"division by zero fails", {{0x31}, {0x30}, {0x1B}}, false, 0, 0},
        {"remainder by zero fails", {{0x31}, {0x30}, {0x1D}}, false, 0, 0},
        {"unsupported dup fails", {{0x31}, {0x12}}, false, 0, 0},
        {"a binary step with one operand fails", {{0x31}, {0x22}}, false, 0, 0},
        {"a unary step with nothing pushed fails", {{0x06}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Steps steps(c.steps);
        // Neither start value is an expected result, so both a missing write on success and a
        // stray write on failure show.
        std::uint32_t result = 0xDEADBEEF;
        int isRegister = 7;
        ASSERT_EQ(Location2Addr(&steps.list, &result, &isRegister), c.ok);
        if (c.ok) {
            EXPECT_EQ(result, c.value);
            EXPECT_EQ(isRegister, c.isRegister);
        } else {
            EXPECT_EQ(result, 0xDEADBEEFu);  // untouched on failure
            EXPECT_EQ(isRegister, 7);
        }
    }
    std::uint32_t result = 0;
    int isRegister = 0;
    // A missing list is a failure, unlike an empty one, which yields the bottom entry of the
    // stack.
    EXPECT_FALSE(Location2Addr(nullptr, &result, &isRegister));
}

// A location made of parts over ranges of the code is evaluated with the
// part whose range holds the scope's address, first address included and
// the one after the last not; between and beyond the ranges, and where a
// part has no expression, the variable has no place.
TEST_F(Location, ThePartWhoseRangeHoldsTheScopesAddressIsEvaluated) {
    // The list is flat: a range step gives the first address and the one after the last, and the
    // steps up to the next range step are its expression. The part from 0x120 is followed directly
    // by another range, so it has no expression.
    const std::vector<Step> parts{{kLocationRange, 0x100, 0x110}, {0x50},
                                  {kLocationRange, 0x110, 0x118}, {0x91, neg(-8)},
                                  {kLocationRange, 0x120, 0x130},
                                  {kLocationRange, 0x130, 0xFFFFFFFF}, {0x53}};
    struct At {
        std::uint32_t address;
        bool ok;
        std::uint32_t value;
        int isRegister;
    };
    // 0x110 ends the first range and begins the second, so it must give 0x4000 - 8 = 0x3FF8 and
    // not register 0. The last range ends at 0xFFFFFFFF, which leaves that address itself outside.
    const At cases[] = {
        {0x100, true, 0, 1},      {0x10F, true, 0, 1},      {0x110, true, 0x3FF8, 0}, {0x117, true, 0x3FF8, 0},
        {0x118, false, 0, 0},     {0x11F, false, 0, 0},     {0x120, false, 0, 0},     {0x12F, false, 0, 0},
        {0x130, true, 3, 1},      {0xFFFFFFFE, true, 3, 1}, {0xFFFFFFFF, false, 0, 0}, {0, false, 0, 0},
        {0xFF, false, 0, 0},
    };
    Steps steps(parts);
    for (const At& c : cases) {
        SCOPED_TRACE(c.address);
        // The evaluator takes no address argument; it reads the one stored here, so it must be set
        // before each call.
        frameBaseState().scopeAddress = c.address;
        std::uint32_t result = 0xDEADBEEF;
        int isRegister = 7;
        ASSERT_EQ(Location2Addr(&steps.list, &result, &isRegister), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(result, c.value);
        EXPECT_EQ(isRegister, c.isRegister);
    }
    // A part that holds nowhere: no place at any address.
    Steps nowhere({{kLocationRange, 0, 0}});
    // First and end address are both 0, which makes the range empty, so not even address 0 lies in
    // it.
    for (const std::uint32_t address : {0u, 1u, 0xFFFFFFFFu}) {
        frameBaseState().scopeAddress = address;
        std::uint32_t result = 0;
        int isRegister = 0;
        EXPECT_FALSE(Location2Addr(&nowhere.list, &result, &isRegister)) << address;
    }
}

TEST_F(Location, MoreThanTheStackHoldsFailsInsteadOfOverrunning) {
    // Each step pushes one value and nothing takes any off. The stack already has its bottom entry
    // before the first step, so the 255 pushes that must fit make 256 entries, while 300 must be
    // refused.
    std::vector<Step> many(300, Step{0x31});
    Steps steps(many);
    std::uint32_t result = 0;
    int isRegister = 0;
    EXPECT_FALSE(Location2Addr(&steps.list, &result, &isRegister));
    std::vector<Step> fits(255, Step{0x31});
    Steps fitting(fits);
    EXPECT_TRUE(Location2Addr(&fitting.list, &result, &isRegister));
}

TEST_F(Location, ASelectedFrameGivesTheFrameBaseAndItsReturnRestoresTheInnermost) {
    DebugProgram program;
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1028));
    // The frame gives its own base, 0x5000, which becomes the current one while the saved 0x4000
    // stays.
    target.frame = SelectedFrame{0x1028, 0x5000};
    qel::core::cppdb::SetLocationScope();
    EXPECT_EQ(frameBaseState().current, 0x5000u);
    EXPECT_EQ(frameBaseState().saved, 0x4000u);

    // The local i of the inner block lives at fbreg -8.
    std::uint32_t address = 0;
    int isRegister = 1;
    // Two variables named i enclose this address. The outer one lives in a register, so isRegister
    // starts at 1 and must come back as 0, with 0x5000 - 8 as the address.
    ASSERT_TRUE(Location2Addr(RefDebugInfo::Name2Vari("i")->GetLocation(), &address, &isRegister));
    EXPECT_EQ(address, 0x4FF8u);
    EXPECT_EQ(isRegister, 0);

    // Back to no frame selected: the frame-base register of the selected bank.
    target.frame.reset();
    // Bit 0x10 of target register 18 selects the bank: when set, the base is read from register
    // 14, when clear, from register 6. The two hold different values so that a mix-up shows.
    target.targetRegs = {{18, 0x10}, {6, 0x1111}, {14, 0x2222}};
    qel::core::cppdb::SetLocationScope();
    EXPECT_EQ(frameBaseState().current, 0x2222u);
    target.targetRegs[18] = 0;
    qel::core::cppdb::SetLocationScope();
    EXPECT_EQ(frameBaseState().current, 0x1111u);
}

TEST_F(Location, TheScopeFrameBaseListServesWhereTheToolsRecordOne) {
    DebugProgram program;
    // With this pair of settings the base comes from the list recorded with the scope instead of
    // the target's bank registers. Main's list names register 11, which SetUp fills with 0x3000.
    LoadDebugInfo::SetFormatType(3);
    LoadDebugInfo::SetCrossType(15);
    ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1028));
    qel::core::cppdb::SetLocationScope();
    EXPECT_EQ(frameBaseState().current, 0x3000u);  // main's frame base is register 11
    // Outside every scope the value stays as it was.
    EXPECT_FALSE(RefDebugInfo::SetCurrentScope(0x0FFF));
    // A value no other source here supplies, so finding it again proves that nothing was written.
    frameBaseState() = {0x4444, 0x4444};
    qel::core::cppdb::SetLocationScope();
    EXPECT_EQ(frameBaseState().current, 0x4444u);
    // Both settings belong to the library and not to the fixture, so they are put back for later
    // tests.
    LoadDebugInfo::SetFormatType(0);
    LoadDebugInfo::SetCrossType(0);
}

// The real target is used directly here, without being installed. Evaluation must not depend on a
// connection, so reads answer zero and the address size remains 3.
TEST(DefaultLocationTarget, WithoutAConnectionReadsZeroAndHasNoFrame) {
    qel::core::cppdb::In1LocationTarget target;
    EXPECT_EQ(target.debugRegister(5), 0u);
    EXPECT_EQ(target.targetRegister(18), 0u);
    EXPECT_FALSE(target.selectedFrame().has_value());
    EXPECT_EQ(target.addressSize(), 3u);
    EXPECT_EQ(target.memoryValue(0, 5), 0u);  // more than a value holds
}

}  // namespace
