// Other libraries call these classes through the object by position, so the
// position of every operation in its table is part of the interface.
#include <gtest/gtest.h>

#include <cstring>

#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_name_table.h"
#include "core/debuginfo/cv_scopes.h"
#include "core/debuginfo/cv_type.h"

namespace {

// On this ABI a pointer to a virtual member holds 1 + its byte offset in the
// table of operations.
template <class F>
std::ptrdiff_t slotOf(F f) {
    // A member pointer takes two words here: the first tells which function, the second how far to
    // move the object pointer. A platform with another shape stops the build at this line instead
    // of giving wrong slots.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // The bytes are copied out because the language has no cast from a member pointer to an
    // integer.
    std::memcpy(words, &f, sizeof words);
    // Offsets in the table are multiples of the pointer size, so the low bit is free to mark a
    // virtual member. An operation that lost its virtual keyword is reported here, and the
    // function still returns a number, so the caller's comparison runs as well.
    EXPECT_EQ(words[0] & 1, 1) << "not virtual";
    // Taking off the mark and dividing by the pointer size gives the index. With 8-byte pointers,
    // 17 becomes 16 / 8 = slot 2, and 1 becomes slot 0.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Builds the expected run of slots: consecutive(2, 3) gives 2, 3, 4. Comparing whole lists makes a
// failure show each position that moved, not just the first.
std::vector<std::ptrdiff_t> consecutive(std::ptrdiff_t first, std::size_t n) {
    std::vector<std::ptrdiff_t> slots;
    for (std::size_t i = 0; i < n; ++i) slots.push_back(first + static_cast<std::ptrdiff_t>(i));
    return slots;
}

// A virtual destructor takes the first two slots when it comes first.
constexpr std::ptrdiff_t kAfterDestructor = 2;
// A scope's own operations follow those of its scope-name table, whose table
// it shares: 19 operations and the two destructor slots.
constexpr std::ptrdiff_t kAfterScopeNameTable = 19 + 2;

// The list must name the operations in table order. An operation inserted, removed or moved shifts
// those after it, and the comparison fails from that point on. One added at the very end goes
// unnoticed until it is listed here too.
TEST(SlotOrder, TypeInterface) {
    using T = CVType;
    const std::vector<std::ptrdiff_t> slots{
        slotOf(&T::GetName), slotOf(&T::SetName), slotOf(&T::GetKind), slotOf(&T::SetKind),
        slotOf(&T::GetAddressClass), slotOf(&T::SetAddressClass), slotOf(&T::GetSize),
        slotOf(&T::SetSize), slotOf(&T::GetStride), slotOf(&T::SetStride),
        slotOf(&T::GetRefType), slotOf(&T::SetRefType), slotOf(&T::GetParentType),
        slotOf(&T::SetParentType), slotOf(&T::GetReturnType), slotOf(&T::SetReturnType),
        slotOf(&T::GetMemberClass), slotOf(&T::SetMemberClass), slotOf(&T::IsSigned),
        slotOf(&T::SetSigned), slotOf(&T::AppendMember), slotOf(&T::AppendBaseClass),
        slotOf(&T::InsertMemberFunction), slotOf(&T::InsertMemberType), slotOf(&T::GetCount),
        slotOf(&T::GetElementType), slotOf(&T::GetMembers), slotOf(&T::GetMemberFunctions),
        slotOf(&T::GetMemberTypes), slotOf(&T::GetBaseClasses), slotOf(&T::GetEnumName),
        slotOf(&T::FindFirstMemberFunction), slotOf(&T::FindNextMemberFunction),
        slotOf(&T::FindMember), slotOf(&T::FindMemberFunction), slotOf(&T::FindMemberType),
        slotOf(&T::Write), slotOf(&T::ReadInPlace), slotOf(&T::ReleaseInPlace)};
    // 39 operations behind the two destructor slots fill slots 2 to 40.
    EXPECT_EQ(slots, consecutive(kAfterDestructor, 39));
}

// The setters ending in Flag hold slots of their own next to the plain setters, so neither form
// can be dropped or merged without moving what follows.
TEST(SlotOrder, FunctionInterface) {
    using F = CVFunction;
    const std::vector<std::ptrdiff_t> slots{
        slotOf(&F::SetName), slotOf(&F::GetName), slotOf(&F::SetLowAddr), slotOf(&F::GetLowAddr),
        slotOf(&F::SetHighAddr), slotOf(&F::GetHighAddr), slotOf(&F::SetStartScope),
        slotOf(&F::GetStartScope), slotOf(&F::SetReturnType), slotOf(&F::GetReturnType),
        slotOf(&F::SetClassType), slotOf(&F::GetClassType), slotOf(&F::SetArtificial),
        slotOf(&F::SetArtificialFlag), slotOf(&F::IsArtificial), slotOf(&F::SetExternal),
        slotOf(&F::SetExternalFlag), slotOf(&F::IsExternal), slotOf(&F::SetAccessibility),
        slotOf(&F::GetAccessibility), slotOf(&F::GetParameters), slotOf(&F::AppendParameter),
        slotOf(&F::ClearParameters), slotOf(&F::ContainsAddr), slotOf(&F::Write),
        slotOf(&F::ReadInPlace), slotOf(&F::ReleaseInPlace)};
    // 27 operations, slots 2 to 28.
    EXPECT_EQ(slots, consecutive(kAfterDestructor, 27));
}

TEST(SlotOrder, VariableInterface) {
    using V = CVVariable;
    // GetLocation exists in a const and a non-const form, and each has its own slot, here 14 and
    // 15. The casts choose the form, since the bare name would be ambiguous; swapping the two
    // declarations would fail the test.
    const std::vector<std::ptrdiff_t> slots{
        slotOf(&V::SetName), slotOf(&V::GetName), slotOf(&V::SetType), slotOf(&V::GetType),
        slotOf(&V::SetArtificial), slotOf(&V::SetArtificialFlag), slotOf(&V::IsArtificial),
        slotOf(&V::SetExternal), slotOf(&V::SetExternalFlag), slotOf(&V::IsExternal),
        slotOf(&V::SetAccessibility), slotOf(&V::GetAccessibility),
        slotOf(static_cast<CVLocationList* (V::*)()>(&V::GetLocation)),
        slotOf(static_cast<const CVLocationList* (V::*)() const>(&V::GetLocation)),
        slotOf(&V::SetReserved), slotOf(&V::GetReserved), slotOf(&V::SetRecordId),
        slotOf(&V::GetRecordId), slotOf(&V::SetBitField), slotOf(&V::IsBitField),
        slotOf(&V::SetBitSize), slotOf(&V::GetBitSize), slotOf(&V::SetBitOffset),
        slotOf(&V::GetBitOffset), slotOf(&V::SetParentType), slotOf(&V::GetParentType),
        slotOf(&V::SetConstValue), slotOf(&V::GetConstValue), slotOf(&V::Write),
        slotOf(&V::ReadInPlace), slotOf(&V::ReleaseInPlace)};
    // 31 operations, slots 2 to 32.
    EXPECT_EQ(slots, consecutive(kAfterDestructor, 31));
}

TEST(SlotOrder, LocationAndBaseClassInterfaces) {
    using L = CVLocation;
    // Eight operations, slots 2 to 9; a setter comes before its getter, unlike in the type
    // interface, which starts with GetName.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{slotOf(&L::SetOp), slotOf(&L::GetOp),
                                           slotOf(&L::SetOperand1), slotOf(&L::GetOperand1),
                                           slotOf(&L::SetOperand2), slotOf(&L::GetOperand2),
                                           slotOf(&L::SetOperandCount),
                                           slotOf(&L::GetOperandCount)}),
              consecutive(kAfterDestructor, 8));
    using I = CVInheritInfo;
    // Eleven operations, slots 2 to 12, with the two forms of GetLocation at 8 and 9 and the three
    // record operations last.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{
                  slotOf(&I::SetBaseType), slotOf(&I::GetBaseType), slotOf(&I::SetAccessibility),
                  slotOf(&I::GetAccessibility), slotOf(&I::SetVirtuality),
                  slotOf(&I::GetVirtuality),
                  slotOf(static_cast<CVLocationList* (I::*)()>(&I::GetLocation)),
                  slotOf(static_cast<const CVLocationList* (I::*)() const>(&I::GetLocation)),
                  slotOf(&I::Write), slotOf(&I::ReadInPlace), slotOf(&I::ReleaseInPlace)}),
              consecutive(kAfterDestructor, 11));
}

TEST(SlotOrder, ScopeInterfaces) {
    using R = CVAddrRange;
    // No destructor stands in front of these five operations, so the first one is slot 0 and
    // Contains is slot 4.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{slotOf(&R::SetLow), slotOf(&R::GetLow),
                                           slotOf(&R::SetHigh), slotOf(&R::GetHigh),
                                           slotOf(&R::Contains)}),
              consecutive(0, 5));
    using S = CVScopeNameTable;
    // The 19 operations start at slot 0, and the destructor's two slots follow them instead of
    // leading. Anything added to this interface moves the own operations of both scope classes
    // below, and kAfterScopeNameTable has to grow with it.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{
                  slotOf(&S::FindTypeId), slotOf(&S::GetTypeNames), slotOf(&S::FindVariableId),
                  slotOf(&S::GetVariableNames), slotOf(&S::GetFunctionNames),
                  slotOf(&S::AddTypeName), slotOf(&S::AddVariableName),
                  slotOf(&S::AddFunctionName), slotOf(&S::FindFirstFunctionId),
                  slotOf(&S::FindNextFunctionId), slotOf(&S::FirstTypeId), slotOf(&S::NextTypeId),
                  slotOf(&S::FirstVariableId), slotOf(&S::NextVariableId),
                  slotOf(&S::FirstFunctionId), slotOf(&S::NextFunctionId), slotOf(&S::Write),
                  slotOf(&S::ReadInPlace), slotOf(&S::ReleaseInPlace)}),
              consecutive(0, 19));
    using N = CVNameTable;
    // The three non-const searches stand together at slots 3 to 5 and their const forms at 6 to 8,
    // so they are grouped by form and not paired by name.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{
                  slotOf(&N::AddType), slotOf(&N::AddVariable), slotOf(&N::AddFunction),
                  slotOf(static_cast<CVType* (N::*)(std::uint32_t)>(&N::FindType)),
                  slotOf(static_cast<CVVariable* (N::*)(std::uint32_t)>(&N::FindVariable)),
                  slotOf(static_cast<CVFunction* (N::*)(std::uint32_t)>(&N::FindFunction)),
                  slotOf(static_cast<const CVType* (N::*)(std::uint32_t) const>(&N::FindType)),
                  slotOf(static_cast<const CVVariable* (N::*)(std::uint32_t) const>(
                      &N::FindVariable)),
                  slotOf(static_cast<const CVFunction* (N::*)(std::uint32_t) const>(
                      &N::FindFunction)),
                  slotOf(&N::CollectFunctionIds), slotOf(&N::FindFunctionAt),
                  slotOf(&N::GetLastTypeId), slotOf(&N::Write), slotOf(&N::ReadInPlace),
                  slotOf(&N::ReleaseInPlace)}),
              consecutive(0, 15));
    using FS = CVFileScope;
    // A file scope adds its five operations at slots 21 to 25, straight after the 19 operations
    // and two destructor slots of the table it extends.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{slotOf(&FS::GetName), slotOf(&FS::SetName),
                                           slotOf(&FS::AddSrcName), slotOf(&FS::FirstSrcName),
                                           slotOf(&FS::NextSrcName)}),
              consecutive(kAfterScopeNameTable, 5));
    using LS = CVLocalScope;
    // Thirteen operations take slots 21 to 33. ReadInPlace with a parent scope is a new operation
    // at the end, not an override of the inherited one, which keeps its place at slot 17; the cast
    // tells the two signatures apart.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{
                  slotOf(&LS::GetSubScopes), slotOf(&LS::SetUnitId), slotOf(&LS::GetUnitId),
                  slotOf(&LS::SetParent), slotOf(&LS::GetParent),
                  slotOf(static_cast<CVLocationList* (LS::*)()>(&LS::GetFrameBase)),
                  slotOf(static_cast<const CVLocationList* (LS::*)() const>(&LS::GetFrameBase)),
                  slotOf(static_cast<CVLocalScope* (LS::*)(std::uint32_t)>(&LS::FindScope)),
                  slotOf(static_cast<const CVLocalScope* (LS::*)(std::uint32_t) const>(
                      &LS::FindScope)),
                  slotOf(&LS::AddSubScope), slotOf(&LS::GetOffsetFromPrevFBpos),
                  slotOf(&LS::SetOffsetFromPrevFBpos),
                  slotOf(static_cast<bool (LS::*)(UnitImage&, CVLocalScope*)>(&LS::ReadInPlace))}),
              consecutive(kAfterScopeNameTable, 13));
}

}  // namespace
