// The whole-unit record of the on-demand database: written by a unit's file
// scope, rebuilt in a unit image, and refused whole when damaged.
#include <gtest/gtest.h>

#include "core/cppdb/cv_ondemand_file_scope.h"
#include "core/cppdb/local_scope_record.h"
#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"
#include "debug_program_fixture.h"

namespace {

// Unit 5: a function scope with two blocks, the second holding a third, a
// variable in the innermost block, and a function by id.
std::vector<char> unitPayload() {
    // The unit spans 0x100 to 0x1FF, while its only function scope ends at 0x17F, so addresses
    // from 0x180 on lie in the unit but in no scope.
    CVOnDemandFileScope unit("five.c", 0x100, 0x1FF, 5);
    unit.AddSrcName("five.c");
    unit.AddSrcName("five.h");
    auto* function = new CVLocalScopeImpl(0x100, 0x17F, 5);
    function->SetOffsetFromPrevFBpos(-8);
    function->GetFrameBase()->push_back(makeStep(0x50));
    auto* first = new CVLocalScopeImpl(0x110, 0x11F, 5);
    auto* second = new CVLocalScopeImpl(0x120, 0x15F, 5);
    auto* third = new CVLocalScopeImpl(0x130, 0x13F, 5);
    function->AddSubScope(first);
    function->AddSubScope(second);
    second->AddSubScope(third);
    unit.GetLocalScopes().push_back(function);
    unit.AddVariable(40, makeVariable(2));
    // The name goes into the innermost scope and the record into the unit, joined by id 40:
    // looking up "deep" yields only the id, which the unit then turns into the record.
    third->AddVariableName("deep", 40);
    unit.AddFunction(30, makeFunction(0x100, 0x17F));
    unit.AddFunctionName("f", 30);
    UnitWriter out;
    unit.Write(out);
    const auto bytes = out.bytes();
    std::vector<char> payload(bytes.size());
    // The result is a separate vector on each call, so a test can shorten or alter its payload
    // without touching another's.
    std::memcpy(payload.data(), bytes.data(), bytes.size());
    return payload;
}

TEST(OnDemandUnitRecord, RebuildsTheUnitWithItsScopesInTheirPlaces) {
    UnitImage image(unitPayload());
    CVOnDemandFileScope* unit = CVOnDemandFileScope::ReadUnit(image, 5);
    ASSERT_NE(unit, nullptr) << image.error();
    EXPECT_STREQ(unit->GetName(), "five.c");
    // The source names are walked with a position the unit keeps itself: FirstSrcName starts it,
    // each NextSrcName moves on, and null marks the end. The order of these three calls therefore
    // matters.
    EXPECT_STREQ(unit->FirstSrcName(), "five.c");
    EXPECT_STREQ(unit->NextSrcName(), "five.h");
    EXPECT_EQ(unit->NextSrcName(), nullptr);
    EXPECT_TRUE(image.contains(unit->GetName()));
    ASSERT_EQ(unit->GetLocalScopes().size(), 1u);
    CVLocalScope* function = unit->GetLocalScopes()[0];
    EXPECT_EQ(function->GetParent(), nullptr);
    EXPECT_EQ(function->GetOffsetFromPrevFBpos(), -8);
    EXPECT_EQ(function->GetFrameBase()->size(), 1u);
    // 0x135 lies in the function (0x100 to 0x17F), the second block (0x120 to 0x15F) and the third
    // (0x130 to 0x13F). The look-up has to go down to the third, and the parent links must lead
    // back out in the same order.
    CVLocalScope* deepest = unit->FindScope(0x135);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->GetLow(), 0x130u);
    EXPECT_EQ(deepest->GetParent()->GetLow(), 0x120u);
    EXPECT_EQ(deepest->GetParent()->GetParent(), function);
    EXPECT_EQ(deepest->FindVariableId("deep"), 40u);
    EXPECT_EQ(unit->FindScope(0x115)->GetLow(), 0x110u);
    EXPECT_EQ(unit->FindScope(0x180), nullptr);
    EXPECT_NE(unit->FindVariable(40), nullptr);
    EXPECT_EQ(unit->FindFunctionAt(0x150), unit->FindFunction(30));
    EXPECT_EQ(unit->FindFirstFunctionId("f"), 30u);
}

TEST(OnDemandUnitRecord, EveryShortenedPayloadIsRefused) {
    const std::vector<char> whole = unitPayload();
    // The loop stops one byte short of the full size, because the whole payload is the one that
    // must be accepted.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        UnitImage image(std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(size)));
        EXPECT_EQ(CVOnDemandFileScope::ReadUnit(image, 5), nullptr) << size;
        EXPECT_TRUE(image.failed()) << size;
    }
}

TEST(OnDemandUnitRecord, DamagedUnitsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        // The id asked of ReadUnit. The payload says 5, so asking for 6 makes a mismatch without
        // changing a byte.
        std::uint32_t expectedUnit;
        void (*damage)(std::vector<char>&);
    };
    const Case cases[] = {
        {"another unit's record", 6, [](std::vector<char>&) {}},
        {"the unit's class word", 5, [](std::vector<char>& p) { p[0] = 9; }},
        {"a byte left over", 5, [](std::vector<char>& p) { p.push_back(0); }},
        {"a scope of another unit", 5,
         [](std::vector<char>& p) {
             // The function scope's unit word, behind the scope's class word.
             for (std::size_t i = 0; i + 16 <= p.size(); ++i)
                 if (p[i] == 17 && p[i + 1] == 0 && p[i + 2] == 0 && p[i + 3] == 0 &&
                     p[i + 12] == 5) {
                     // Class, start and end take four bytes each, which puts the unit word at
                     // offset 12. Only its low byte changes, and the return leaves the scopes
                     // after the first match as they were.
                     p[i + 12] = 6;
                     return;
                 }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage is done in place, so each row starts from a new payload and rows cannot add up.
        std::vector<char> payload = unitPayload();
        c.damage(payload);
        UnitImage image(std::move(payload));
        EXPECT_EQ(CVOnDemandFileScope::ReadUnit(image, c.expectedUnit), nullptr);
        EXPECT_FALSE(image.error().empty());
    }
}

// The count comes before the value: word(out, 3, 0) writes three zero words.
void word(UnitWriter& out, std::uint32_t count, std::uint32_t value) {
    for (std::uint32_t i = 0; i < count; ++i) out.u32(value);
}

// The record is written by hand, so its fields must follow the order ReadUnit takes them in. If
// that order changes, the refusal comes for another reason and the check for "nested" in the error
// text fails.
TEST(OnDemandUnitRecord, ScopesNestedBeyondTheLimitAreRefusedWithoutExhaustingTheStack) {
    UnitWriter out;
    out.u32(static_cast<std::uint32_t>(RecordClass::UnitScope));
    out.u32(5);
    out.u32(0);
    out.u32(0xFFFF);
    out.u32(UnitFixedSize::kUnitScope);
    out.text("deep.c");
    out.u32(0);         // source names
    word(out, 3, 0);    // records
    word(out, 3, 0);    // names
    out.u32(1);         // one top-level scope, each holding one more
    const std::uint32_t depth = kMaxScopeNesting + 10;
    for (std::uint32_t i = 0; i < depth; ++i) {
        out.u32(static_cast<std::uint32_t>(RecordClass::LocalScope));
        out.u32(0);
        out.u32(0xFFFF);
        // Each scope names unit 5 and spans the unit's own range, which leaves depth as the thing
        // to refuse.
        out.u32(5);
        out.u32(0);
        out.u32(0);       // frame-base steps
        word(out, 3, 0);  // names
        // The last scope holds none, so the nesting closes properly and the payload does not
        // simply run out.
        out.u32(i + 1 < depth ? 1 : 0);
    }
    const auto bytes = out.bytes();
    std::vector<char> payload(bytes.size());
    std::memcpy(payload.data(), bytes.data(), bytes.size());
    UnitImage image(std::move(payload));
    EXPECT_EQ(CVOnDemandFileScope::ReadUnit(image, 5), nullptr);
    EXPECT_NE(image.error().find("nested"), std::string::npos) << image.error();
}

}  // namespace
