// DWARF 1.1 attribute values: location atoms, modifier chains, fundamental
// type codes and attributes that arrive in another form.
#include "core/loaders/dwarf1/dwarf1_location.h"
#include "dwarf1_load.h"

namespace qel::test::dwarf1 {
namespace {

// Checks how single attribute values are turned into records, using small units built for each
// case. The location tests call Dwarf1_ReadLocation directly through translate, which gives
// nullopt for a rejected block and an empty vector for an empty one, so the two can't be confused.
// The type tests go through the whole ELF load: unitWith wraps the entries, reset() clears the
// previous load, and the records are looked up by the offsets noted while writing. Most cases run
// in both byte orders, and the expected values are the same for each.
std::optional<std::vector<Step>> translate(ByteOrder order, const std::vector<std::uint8_t>& block) {
    CVLocationList list;
    if (!core::loaders::Dwarf1_ReadLocation(block, order, list)) return std::nullopt;
    std::vector<Step> out;
    for (const CVLocation* s : list) out.push_back({s->GetOp(), s->GetOperand1(), s->GetOperand2(), s->GetOperandCount()});
    return out;
}

TEST(Dwarf1Location, AtomsBecomeDwarf2Steps) {
    // `block` is a plain function pointer, which a lambda without captures converts to, so each
    // row builds its bytes anew for the byte order asked for. The spelled-out return type turns
    // the Location into its bytes and matches the pointer's signature.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> (*block)(ByteOrder);
        std::vector<Step> steps;
    };
    // Registers 0 to 31 have one-byte operations: base register 14 is 0x70 + 14 = 0x7e and
    // register 31 is 0x50 + 31 = 0x6f. Register 40 doesn't fit, so it becomes an operand: 0x92
    // takes the register and the offset, 0x90 the register alone. A base register followed by a
    // constant and an add folds into one step; otherwise the offset is 0 and the later atoms get
    // steps of their own.
    const Case cases[] = {
        {"FrameOffset", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).basereg(14).constant(8).add(); },
         {{0x7e, 8, 0, 1}}},
        {"BaseRegisterAlone", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).basereg(3); },
         {{0x73, 0, 0, 1}}},
        {"HighBaseRegister",
         [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).basereg(40).constant(0xFFFFFFF8).add(); },
         {{0x92, 40, 0xFFFFFFF8, 2}}},
        // Anything but OP_CONST c OP_ADD after the base register stands alone.
        {"BaseRegisterThenDeref",
         [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).basereg(5).deref4(); },
         {{0x75, 0, 0, 1}, {0x06, 0, 0, 0}}},
        {"BaseRegisterConstWithoutAdd",
         [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).basereg(5).constant(8).deref2(); },
         {{0x75, 0, 0, 1}, {0x0c, 8, 0, 1}, {0x94, 2, 0, 1}}},
        {"Register", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).reg(31); }, {{0x6f, 0, 0, 0}}},
        {"HighRegister", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).reg(40); }, {{0x90, 40, 0, 1}}},
        {"NegativeRegister", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).reg(0xFFFFFFFF); },
         {{0x90, 0xFFFFFFFF, 0, 1}}},
        {"AddressAndDeref", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).addr(0x123456).deref4(); },
         {{0x03, 0x123456, 0, 1}, {0x06, 0, 0, 0}}},
        {"UserRangeAtom", [](ByteOrder o) -> std::vector<std::uint8_t> { return Location(o).atom(0xe0); },
         {{150, 0, 0, 0}}},
        {"Empty", [](ByteOrder) -> std::vector<std::uint8_t> { return {}; }, {}},
    };
    for (const Case& c : cases)
        for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
            EXPECT_EQ(translate(order, c.block(order)), c.steps) << c.name;
}

// Atoms 1, 3 and 4 take a four-byte operand. The first block has two of its bytes. The second
// starts with a complete constant 8, then cuts off an address after one byte, and the whole block
// is refused, not just its tail.
TEST(Dwarf1Location, AnOperandPastTheBlockMakesNoSteps) {
    for (const std::vector<std::uint8_t>& block : {std::vector<std::uint8_t>{1, 0, 0},
                                                   std::vector<std::uint8_t>{4, 8, 0, 0, 0, 3, 0}})
        EXPECT_EQ(translate(ByteOrder::Little, block), std::nullopt);
}

class Dwarf1TypesTest : public Dwarf1Test {
protected:
    // A global variable whose type attribute `write` writes; its type id.
    template <class Write>
    std::uint32_t typeOf(ByteOrder order, Write&& write, std::uint32_t* attributeAt = nullptr) {
        std::uint32_t id = 0;
        const auto debug = unitWith(order, [&](DebugWriter& w) {
            id = w.begin(tag::global_variable);
            w.string(at::name, "v");
            // Taken after the name and before `write`, so this is the offset of the type
            // attribute's code. Callers add 4, two bytes of code and two of block length, to reach
            // the first modifier.
            if (attributeAt) *attributeAt = w.here();
            write(w);
            w.block2(at::location, Location(order).addr(0x2000));
            w.leaf();
        });
        // Each call discards the previous load, so record pointers and ids from an earlier call
        // must not be used after the next one.
        reset();
        const LoadOutcome out = loadDebug(order, debug);
        EXPECT_TRUE(out.ok) << out.text;
        const CVVariable* v = RefDebugInfo::ID2Vari(id);
        // A missing variable gives ~0u and not 0x14, since 0x14 is void and a valid result in the
        // tests below.
        return v ? v->GetType() : ~0u;
    }
};

TEST_F(Dwarf1TypesTest, FundamentalCodesAndOtherForms) {
    // Pairs of the code in the attribute and the type id expected from it. The first three map to
    // ids of fundamental types; 0x8108 comes back unchanged.
    const std::pair<std::uint16_t, std::uint32_t> codes[] = {
        {0x0007, 0x07}, {0x8008, 0x20}, {0x8208, 0x21}, {0x8108, 0x8108}};
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        for (const auto& [code, id] : codes)
            EXPECT_EQ(typeOf(order, [code = code](DebugWriter& w) { w.data2(at::fund_type, code); }), id) << code;
        // In another form the value is passed over and the type stays void.
        EXPECT_EQ(typeOf(order, [](DebugWriter& w) { w.data4(at::fund_type, 7); }), 0x14u);
        // user_def_type is a reference attribute, so two bytes of plain data don't count as one,
        // and 0x40 must not turn up as the type.
        EXPECT_EQ(typeOf(order, [](DebugWriter& w) { w.data2(at::user_def_type, 0x40); }), 0x14u);
        // The last type attribute wins.
        EXPECT_EQ(typeOf(order, [](DebugWriter& w) { w.data2(at::fund_type, 7).ref(at::user_def_type, 0x1F4); }),
                  0x1F4u);
    }
}

TEST_F(Dwarf1TypesTest, ModifierChainsRegisterOneRecordPerModifier) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        std::uint32_t at = 0;
        // pointer_to const char: the pointer refers to the const, the const to char.
        std::uint32_t id = typeOf(order, [&](DebugWriter& w) {
            // The modifier written first is the outermost and gives the id the variable receives.
            // Each record refers to the one for the next modifier, and the last to the base type.
            w.block2(at::mod_fund_type, modFund(order, {mod::pointer_to, mod::const_}, ft::char_));
        }, &at);
        // Offset of the first modifier byte. The second modifier is one byte further, which is why
        // the const record is expected at o + 1.
        const std::uint32_t o = at + 4;
        EXPECT_EQ(id, o);
        ASSERT_NE(RefDebugInfo::ID2Type(o), nullptr);
        EXPECT_EQ(RefDebugInfo::ID2Type(o)->GetKind(), TypeKind::kPointer);
        EXPECT_EQ(RefDebugInfo::ID2Type(o)->GetSize(), 4u);
        EXPECT_EQ(RefDebugInfo::ID2Type(o)->GetRefType(), o + 1);
        EXPECT_EQ(RefDebugInfo::ID2Type(o + 1)->GetKind(), TypeKind::kConst);
        EXPECT_EQ(RefDebugInfo::ID2Type(o + 1)->GetRefType(), 0x01u);

        id = typeOf(order, [&](DebugWriter& w) {
            // The base here is an entry reference instead of a fundamental code. 0x1F4 is kept as
            // the number written, so the test needs no entry at that offset.
            w.block2(at::mod_u_d_type, modUdt(order, {mod::reference_to}, 0x1F4));
        }, &at);
        EXPECT_EQ(id, at + 4);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 4)->GetKind(), TypeKind::kReference);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 4)->GetRefType(), 0x1F4u);

        // Without modifiers the attribute names its base type.
        EXPECT_EQ(typeOf(order, [&](DebugWriter& w) { w.block2(at::mod_fund_type, modFund(order, {}, 0x8008)); }),
                  0x20u);
        // A modifier of another kind is passed over: the chain bridges it.
        id = typeOf(order, [&](DebugWriter& w) {
            // The three modifier bytes sit at at + 4, at + 5 and at + 6. The unknown 0x80 in the
            // middle gets no record but still uses up its byte, so volatile refers to at + 6 and
            // not to at + 5.
            w.block2(at::mod_fund_type, modFund(order, {mod::volatile_, 0x80, mod::pointer_to}, ft::int_));
        }, &at);
        EXPECT_EQ(id, at + 4);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 4)->GetKind(), TypeKind::kVolatile);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 4)->GetRefType(), at + 6);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 5), nullptr);
        EXPECT_EQ(RefDebugInfo::ID2Type(at + 6)->GetRefType(), 0x07u);
    }
}

TEST_F(Dwarf1TypesTest, ArraysWithExpressionBoundsOrNoDimensions) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        std::uint32_t bounded = 0, open = 0, bare = 0, udt = 0;
        // Four arrays in one unit: constant bounds, two dimensions with an expression bound each,
        // no subscript data at all, and an upper bound at the 32-bit limit.
        const auto debug = unitWith(order, [&](DebugWriter& w) {
            bounded = w.begin(tag::array_type);
            w.string(at::name, "a").block2(at::subscr_data, Subscripts(order).ftcc(ft::int_, 0, 9).etFund(ft::char_));
            w.data4(at::stride_size, 16);
            w.leaf();
            open = w.begin(tag::array_type);
            w.block2(at::subscr_data,
                     Subscripts(order).ftcx(ft::int_, 0, Location(order).addr(0x2000)).utxc(0x40, Location(order).constant(1), 4)
                         .etModFund({mod::pointer_to}, ft::char_));
            w.leaf();
            bare = w.begin(tag::array_type);
            w.string(at::name, "bare");
            w.leaf();
            udt = w.begin(tag::array_type);
            w.block2(at::subscr_data, Subscripts(order).utcc(0x40, 0, 0xFFFFFFFF).etUdt(0x1F4));
            w.leaf();
        });
        reset();
        ASSERT_TRUE(loadDebug(order, debug).ok);
        const CVType* a = RefDebugInfo::ID2Type(bounded);
        // The bounds 0..9 include both ends, so 9 - 0 + 1 = 10. The stride attribute is in bits,
        // and 16 bits are 2 bytes.
        EXPECT_EQ(a->GetCount(), 10u);
        EXPECT_EQ(a->GetRefType(), 0x01u);
        EXPECT_EQ(a->GetStride(), 2u);
        EXPECT_STREQ(a->GetName(), "a");
        // The name stays on the record, as checked above, but a global lookup by type name doesn't
        // find the array.
        EXPECT_EQ(RefDebugInfo::Name2Type("a", kScopeGlobal), nullptr);
        // Expression bounds: the high one counts 0, a low one is not used.
        const CVType* first = RefDebugInfo::ID2Type(open);
        EXPECT_EQ(first->GetCount(), 0u);
        // The outer dimension refers to the inner one. The inner has an expression as its low
        // bound, which is taken as 0, so the high bound 4 gives 4 - 0 + 1 = 5 elements.
        const CVType* second = RefDebugInfo::ID2Type(first->GetRefType());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetCount(), 5u);
        EXPECT_EQ(RefDebugInfo::ID2Type(second->GetRefType())->GetKind(), TypeKind::kPointer);
        const CVType* b = RefDebugInfo::ID2Type(bare);
        EXPECT_EQ(b->GetKind(), TypeKind::kArray);
        EXPECT_EQ(b->GetCount(), 0u);
        // Without subscript data there is no element type to read, and the array refers to void.
        EXPECT_EQ(b->GetRefType(), 0x14u);
        EXPECT_EQ(RefDebugInfo::ID2Type(udt)->GetCount(), 0u);  // high bound 0xFFFFFFFF wraps
        EXPECT_EQ(RefDebugInfo::ID2Type(udt)->GetRefType(), 0x1F4u);
    }
}

TEST_F(Dwarf1TypesTest, FunctionsByHowTheyAreDeclared) {
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        std::uint32_t bare = 0, explicitOne = 0, inlined = 0, file = 0, instance = 0, access = 0;
        const auto debug = unitWith(order, [&](DebugWriter& w) {
            bare = w.begin(tag::global_subroutine);
            w.string(at::name, "bare");
            w.leaf();
            explicitOne = w.begin(tag::global_subroutine);
            // With an exclusive high address, 1 and 1 cover nothing. The function is registered by
            // id but can't be found by name, like one without any addresses.
            w.string(at::name, "one").addr(at::low_pc, 1).addr(at::high_pc, 1);
            w.leaf();
            inlined = w.begin(tag::global_subroutine);
            // The inline attribute comes as a two-byte 0 in place of a string. It still keeps the
            // function out of the name lookup, although its range is real and is recorded up to
            // 0x100f.
            w.string(at::name, "inl").code(at::inline_ | form::data2).out.u16(0);
            w.addr(at::low_pc, 0x1000).addr(at::high_pc, 0x1010);
            w.leaf();
            file = w.begin(tag::subroutine);
            w.string(at::name, "file").addr(at::low_pc, 0x1010).addr(at::high_pc, 0x1020).data4(at::start_scope, 3);
            w.leaf();
            instance = w.begin(tag::subroutine);
            // Refers back to the function just written, whose offset is already known, so no
            // second run is needed here. The instance takes the name from there and the range from
            // its own attributes.
            w.ref(at::abstract_origin, file).addr(at::low_pc, 0x1020).addr(at::high_pc, 0x1030);
            w.leaf();
            access = w.begin(tag::global_subroutine);
            // Two access attributes on one entry: the later one decides, so the expected value is
            // 1, the one for public.
            w.string(at::name, "acc").string(at::private_, "").string(at::public_, "");
            w.addr(at::low_pc, 0x1040).addr(at::high_pc, 0x1030);  // high below low: no range
            w.leaf();
        });
        reset();
        ASSERT_TRUE(loadDebug(order, debug).ok);
        const CVFunction* f = RefDebugInfo::ID2Func(bare);
        EXPECT_EQ(f->GetReturnType(), 0x14u);
        // Low 1 with high 0 is how an empty range is stored. The function with its high address
        // below its low one must end up with the same pair.
        EXPECT_EQ(f->GetLowAddr(), 1u);
        EXPECT_EQ(f->GetHighAddr(), 0u);
        EXPECT_TRUE(f->IsExternal());
        for (const char* unnamed : {"bare", "one", "inl"}) EXPECT_EQ(RefDebugInfo::Name2Func(unnamed), nullptr) << unnamed;
        EXPECT_NE(RefDebugInfo::ID2Func(explicitOne), nullptr);
        EXPECT_EQ(RefDebugInfo::ID2Func(inlined)->GetHighAddr(), 0x100fu);
        EXPECT_FALSE(RefDebugInfo::ID2Func(file)->IsExternal());
        EXPECT_EQ(RefDebugInfo::ID2Func(file)->GetStartScope(), 3u);
        // A file-local function is named in its unit only.
        ASSERT_TRUE(RefDebugInfo::SetCurrentScope(0x1015));
        EXPECT_EQ(RefDebugInfo::Name2Func("file", kScopeFile), RefDebugInfo::ID2Func(file));
        EXPECT_EQ(RefDebugInfo::Name2Func("file", kScopeGlobal), nullptr);
        EXPECT_STREQ(RefDebugInfo::ID2Func(instance)->GetName(), "file");
        EXPECT_EQ(RefDebugInfo::ID2Func(instance)->GetLowAddr(), 0x1020u);
        EXPECT_EQ(RefDebugInfo::ID2Func(access)->GetAccessibility(), 1u);
        EXPECT_EQ(RefDebugInfo::ID2Func(access)->GetLowAddr(), 1u);
        EXPECT_EQ(RefDebugInfo::ID2Func(access)->GetHighAddr(), 0u);
        // Every function opened and closed one scope.
        EXPECT_EQ(database.open, 0u);
        EXPECT_EQ(database.endsWithoutScope, 0u);
    }
}

}  // namespace
}  // namespace qel::test::dwarf1
