/*
 * Checks type and variable records and the objects made from them. Records name each other by id,
 * and the name table turns an id into a record, so following a type means one look-up per step. A
 * CType shares the records of its source, while CVTypeCopy and CVVariableCopy duplicate them and
 * keep the names in an arena that must outlive them. Several tests change a source record to tell
 * sharing from copying, which is harmless because each builds its own ProgramFixture.
 */
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "record_text.h"

namespace {

// What the host does with a variable's type: strip typedef, const and
// volatile by following the referenced ids.
const CVType* stripped(CVNameTableImpl& records, std::uint32_t id) {
    // An unknown id gives null, which ends the loop and is returned. The chain must not lead back
    // to itself, or the loop would never end.
    const CVType* t = records.FindType(id);
    while (t && TypeKind::isTransparent(t->GetKind())) t = records.FindType(t->GetRefType());
    return t;
}

TEST(TypeRecords, TypedefChainsLeadToTheNamedType) {
    ProgramFixture p;
    const CVType* t = stripped(p.records, ids::kConstByte);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "unsigned char");
    EXPECT_EQ(t->GetKind(), TypeKind::kChar);
    EXPECT_FALSE(t->IsSigned());
    // A type that is not transparent comes back as it is, without a further step.
    EXPECT_EQ(stripped(p.records, ids::kInt), p.records.FindType(ids::kInt));
}

TEST(TypeRecords, ArraysOfArraysChainTheirDimensions) {
    ProgramFixture p;
    const CVType* outer = p.records.FindType(ids::kMatrix);
    const CVType* inner = p.records.FindType(outer->GetElementType());
    // The outer type has 3 rows of 4 elements, and its stride of 16 spans one row, which makes 4
    // per element.
    EXPECT_EQ(outer->GetCount(), 3u);
    EXPECT_EQ(outer->GetStride(), 16u);
    EXPECT_EQ(inner->GetCount(), 4u);
    EXPECT_EQ(inner->GetElementType(), ids::kInt);
    // A pointer names its target only as the referenced type.
    const CVType* ptr = p.records.FindType(ids::kIntPtr);
    EXPECT_EQ(ptr->GetRefType(), ids::kInt);
    EXPECT_EQ(ptr->GetElementType(), 0u);
}

TEST(TypeRecords, NamesAreNullUntilRegisteredAndUnsupportedOperationsAreNeutral) {
    // This class answers null for members, where CType further down answers with an empty list;
    // callers must be ready for both.
    CVModifierType pointer;
    EXPECT_EQ(pointer.GetName(), nullptr);
    pointer.AppendMember(nullptr);
    EXPECT_EQ(pointer.GetMembers(), nullptr);
    EXPECT_EQ(pointer.FindFirstMemberFunction("f"), 0u);
    CVBaseType dots(TypeKind::kUnspecifiedParameters, 0, false);
    // The kind is compared with a plain number, so renumbering the constants fails here.
    EXPECT_EQ(dots.GetKind(), 19u);
    EXPECT_EQ(dots.GetSize(), 0u);
    EXPECT_FALSE(dots.IsSigned());
}

TEST(TypeRecords, BitFieldsAndStaticMembersKeepTheirWords) {
    ProgramFixture p;
    CVVariable* ready = p.records.FindType(ids::kFlags)->FindMember("ready");
    ASSERT_NE(ready, nullptr);
    EXPECT_TRUE(ready->IsBitField());
    EXPECT_EQ(ready->GetBitSize(), 1u);
    // One bit at offset 31 is the last bit of a 32-bit word, so the offset must not be cut or
    // shifted.
    EXPECT_EQ(ready->GetBitOffset(), 31u);
    CVVariable* count = p.records.FindType(ids::kDerived)->FindMember("count");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->IsExternal());
    EXPECT_EQ(count->GetParentType(), ids::kDerived);
    EXPECT_EQ(count->GetReserved(), 0xFFFFFFFFu);
}

// The type itself remembers where the search stands, since FindNextMemberFunction takes no name. A
// new FindFirstMemberFunction on the same type restarts it, so two searches cannot be interleaved.
TEST(TypeRecords, OverloadSearchReturnsEachOverloadThenStops) {
    ProgramFixture p;
    CVType* derived = p.records.FindType(ids::kDerived);
    EXPECT_EQ(derived->FindNextMemberFunction(), 0u);  // no search yet
    EXPECT_EQ(derived->FindFirstMemberFunction("f"), ids::kF1);
    EXPECT_EQ(derived->FindNextMemberFunction(), ids::kF2);
    EXPECT_EQ(derived->FindNextMemberFunction(), ids::kF3);
    EXPECT_EQ(derived->FindNextMemberFunction(), 0u);  // g follows, another name
    EXPECT_EQ(derived->FindMemberFunction("g"), ids::kG);
    EXPECT_EQ(derived->FindMemberType("Inner"), ids::kInner);
    EXPECT_EQ(p.records.FindType(ids::kFlags)->FindFirstMemberFunction("f"), 0u);
}

TEST(TypeRecords, EnumerationsNameTheirValues) {
    ProgramFixture p;
    const CVType* color = p.records.FindType(ids::kColor);
    EXPECT_STREQ(color->GetEnumName(1), "green");
    EXPECT_EQ(color->GetEnumName(7), nullptr);
    // With two enumerators of value 0, the one listed first gives the name.
    color->GetMembers()->at(2)->SetConstValue(0);  // blue == red now
    EXPECT_STREQ(color->GetEnumName(0), "red");
    EXPECT_EQ(p.records.FindType(ids::kFlags)->GetEnumName(0), nullptr);
}

TEST(TypeRecords, ClassesListTheirBasesWithLocations) {
    ProgramFixture p;
    const CVInheritInfoList* bases = p.records.FindType(ids::kDerived)->GetBaseClasses();
    // An assertion, because front() on an empty list would be undefined.
    ASSERT_EQ(bases->size(), 1u);
    EXPECT_EQ(bases->front()->GetBaseType(), ids::kBase);
    EXPECT_EQ(bases->front()->GetLocation()->size(), 2u);
}

TEST(TypeValue, ShortHandValueAnswersNeutrallyWithEmptyContainers) {
    CType t(TypeKind::kPointer, 4, false);
    EXPECT_EQ(t.GetKind(), 20u);
    EXPECT_EQ(t.GetSize(), 4u);
    EXPECT_EQ(t.GetRefType(), 0u);
    EXPECT_EQ(t.GetName(), nullptr);
    ASSERT_NE(t.GetMembers(), nullptr);
    EXPECT_TRUE(t.GetMembers()->empty());
}

TEST(TypeValue, SharesTheRecordsOfTheTypeItWasMadeFrom) {
    ProgramFixture p;
    const CVType* derived = p.records.FindType(ids::kDerived);
    {
        CType value(*derived);
        // The lists hold pointers, so equal lists mean the very same records and not just equal
        // contents.
        EXPECT_EQ(*value.GetMembers(), *derived->GetMembers());
        EXPECT_EQ(*value.GetBaseClasses(), *derived->GetBaseClasses());
        CType copy(value);
        EXPECT_EQ(describe(copy), describe(*derived));
        // Filling the vector copies each value from a temporary list that is then destroyed, so
        // shared records go through several destructions here.
        std::vector<CType> chain{CType(TypeKind::kPointer, 4, false), value,
                                 CType(0, 0, false)};
        EXPECT_EQ(chain[1].FindMember("extra"), derived->FindMember("extra"));
    }
    // Destroying the values left every shared record alive.
    EXPECT_STREQ(derived->GetMembers()->front()->GetName(), "extra");
    EXPECT_EQ(derived->GetBaseClasses()->front()->GetBaseType(), ids::kBase);
}

TEST(TypeCopy, OwnsCopiesOfMembersAndBasesWithNamesInItsArena) {
    ProgramFixture p;
    const CVType* derived = p.records.FindType(ids::kDerived);
    qel::core::CStringArena arena;
    // The arena is declared first and the copy deleted by hand, so the names outlive the copy.
    auto* copy = new CVTypeCopy(*derived, arena);
    // Everything but the member functions, which the database adds later.
    EXPECT_TRUE(copy->GetMemberFunctions()->empty());
    copy->InsertMemberFunction("f", ids::kF1);
    EXPECT_EQ(copy->FindMemberFunction("f"), ids::kF1);
    const CVVariable* member = copy->GetMembers()->front();
    EXPECT_NE(member, derived->GetMembers()->front());
    // This compares addresses and the next line compares text: the name is equal but stored anew.
    EXPECT_NE(member->GetName(), derived->GetMembers()->front()->GetName());
    EXPECT_STREQ(member->GetName(), "extra");
    EXPECT_EQ(describe(*member), describe(*derived->GetMembers()->front()));
    const CVInheritInfo* base = copy->GetBaseClasses()->front();
    EXPECT_NE(base, derived->GetBaseClasses()->front());
    EXPECT_EQ(describe(*base), describe(*derived->GetBaseClasses()->front()));
    // Steps are the copy's own.
    derived->GetBaseClasses()->front()->GetLocation()->front()->SetOperand1(99);
    // The source step now holds 99, and the copied step still holds its 0.
    EXPECT_EQ(base->GetLocation()->front()->GetOperand1(), 0u);
    delete copy;
    EXPECT_STREQ(derived->GetMembers()->front()->GetName(), "extra");
}

TEST(TypeCopy, UnnamedRecordsShareTheEmptyText) {
    ProgramFixture p;
    qel::core::CStringArena arena;
    auto* copy = new CVTypeCopy(*p.records.FindType(ids::kMatrix), arena);
    // Compares addresses: an unnamed record gets the one shared text instead of null, so a copy's
    // name can be read without a null check.
    EXPECT_EQ(copy->GetName(), sharedEmptyText());
    EXPECT_EQ(copy->GetRefType(), ids::kRow);
    EXPECT_EQ(copy->GetStride(), 16u);
    delete copy;
}

TEST(VariableCopy, DeepCopiesNameAndSteps) {
    ProgramFixture p;
    const CVVariable* pVar = p.records.FindVariable(ids::kP);
    qel::core::CStringArena arena;
    auto* copy = new CVVariableCopy(*pVar, arena);
    EXPECT_EQ(describe(*copy), describe(*pVar));
    pVar->GetLocation()->front()->SetOperand2(1);
    // The source operand became 1, while the copy keeps -8, held as the unsigned word 0xFFFFFFF8.
    EXPECT_EQ(copy->GetLocation()->front()->GetOperand2(), static_cast<std::uint32_t>(-8));
    delete copy;
    CVVariableImpl unnamed;
    CVVariableCopy emptyName(unnamed, arena);
    EXPECT_EQ(emptyName.GetName(), sharedEmptyText());
}

TEST(Variable, MemberMadeFromAPlainVariableSharesItsSteps) {
    ProgramFixture p;
    const CVVariable* pVar = p.records.FindVariable(ids::kP);
    CVMemberVariable member(*pVar);
    // The same step pointers appear in both lists, unlike in CVVariableCopy, which makes its own.
    EXPECT_EQ(*member.GetLocation(), *pVar->GetLocation());
    EXPECT_EQ(member.GetBitSize(), 0u);
    EXPECT_FALSE(member.IsBitField());
    CVVariableImpl plain;
    plain.SetConstValue(5);
    // A plain variable drops the constant and answers 0.
    EXPECT_EQ(plain.GetConstValue(), 0u);
    // Assigning a variable to itself must leave it usable.
    plain.Assign(plain);
    EXPECT_TRUE(plain.GetLocation()->empty());
}

}  // namespace
