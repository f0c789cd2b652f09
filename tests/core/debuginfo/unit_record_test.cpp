/*
 * Takes records through their stored form and back: UnitWriter gathers the bytes, the file
 * functions wrap them in a checked header, and UnitImage holds the payload while ReadInPlace
 * builds records on it. Names then point into the image, so the image has to outlive the tables
 * read from it. Reading follows the order of writing, with nothing between the parts to find one
 * by. The later tests damage payloads and files and expect a refusal that leaves nothing half
 * read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "core/debuginfo/unit_file.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"
#include "platform/system/temporary_files.h"
#include "program_fixture.h"
#include "record_text.h"

namespace {

std::vector<char> asChars(std::span<const std::byte> bytes) {
    std::vector<char> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Stores the lowest byte first, so 0x01020304 becomes 04 03 02 01. Using at() turns a wrong offset
// into an exception instead of a stray write.
void putWord(std::vector<char>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t getWord(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The step through unsigned char matters where char is signed: a byte 0xFF would otherwise
    // widen to 0xFFFFFFFF and set the higher bytes too.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return v;
}

TEST(UnitRecords, EveryRecordClassReadsBackEqualThroughARealFile) {
    ProgramFixture p;
    qel::core::CStringArena copies;
    // The copy classes of base records and steps come with a class copy.
    p.records.AddType(50, new CVTypeCopy(*p.records.FindType(ids::kDerived), copies));

    UnitWriter out;
    p.records.Write(out);
    // The global root is both a name table and a scope-name table; the qualified call selects the
    // names alone.
    p.global.CVScopeNameTableImpl::Write(out);
    p.innerBlock->Write(out);
    qel::system::TemporaryFolder dir("qelvar-unit-");
    ASSERT_TRUE(dir);
    const auto file = dir.path() / "00000007.tmp";
    ASSERT_TRUE(writeUnitFile(file, out.bytes()));

    std::vector<char> payload;
    ASSERT_EQ(readUnitFile(file, payload), UnitFileStatus::Ok);
    // The payload is moved in, so the image owns the bytes that the names below point into.
    UnitImage image(std::move(payload));
    CVNameTableImpl back;
    CVScopeNameTableImpl globalNames;
    // The range and unit id are given here, and the parent goes to the read as an argument.
    CVLocalScopeImpl* blockBack = new CVLocalScopeImpl(0x1020, 0x1040, 7);
    ASSERT_TRUE(back.ReadInPlace(image)) << image.error();
    ASSERT_TRUE(globalNames.ReadInPlace(image)) << image.error();
    ASSERT_TRUE(blockBack->ReadInPlace(image, p.block)) << image.error();
    // The three reads together used up exactly what the three writes produced.
    EXPECT_TRUE(image.atEnd());

    // Comparing the sizes first catches extra records, which the loop over the originals would
    // miss.
    ASSERT_EQ(back.types().size(), p.records.types().size());
    for (const auto& [id, type] : p.records.types()) {
        ASSERT_NE(back.FindType(id), nullptr) << id;
        EXPECT_EQ(describe(*back.FindType(id)), describe(*type)) << id;
        // The name must lie in the image and not in a copy, and that goes for the unnamed kMatrix
        // too.
        EXPECT_TRUE(image.contains(back.FindType(id)->GetName())) << id;
    }
    ASSERT_EQ(back.variables().size(), p.records.variables().size());
    for (const auto& [id, variable] : p.records.variables()) {
        const CVVariable* v = back.FindVariable(id);
        ASSERT_NE(v, nullptr) << id;
        EXPECT_EQ(describe(*v), describe(*variable)) << id;
        EXPECT_TRUE(image.contains(v->GetName()));
        for (const CVLocation* step : *v->GetLocation()) EXPECT_FALSE(step == nullptr);
    }
    ASSERT_EQ(back.functions().size(), p.records.functions().size());
    for (const auto& [id, function] : p.records.functions())
        EXPECT_EQ(describe(*back.FindFunction(id)), describe(*function)) << id;

    EXPECT_EQ(describe(globalNames.GetTypeNames()), describe(p.global.GetTypeNames()));
    EXPECT_EQ(describe(globalNames.GetVariableNames()), describe(p.global.GetVariableNames()));
    EXPECT_EQ(describe(globalNames.GetFunctionNames()), describe(p.global.GetFunctionNames()));
    for (const auto& [name, id] : *globalNames.GetTypeNames()) EXPECT_TRUE(image.contains(name));
    EXPECT_EQ(blockBack->FindVariableId("tmp"), ids::kTmp);
    EXPECT_EQ(blockBack->GetParent(), p.block);
    EXPECT_EQ(blockBack->NextVariableId(), 0u);  // cursors start over

    // The records answer the look-ups of their classes where they lie.
    CVType* derived = back.FindType(ids::kDerived);
    EXPECT_EQ(derived->FindFirstMemberFunction("f"), ids::kF1);
    EXPECT_EQ(derived->FindNextMemberFunction(), ids::kF2);
    EXPECT_STREQ(back.FindType(ids::kColor)->GetEnumName(2), "blue");
    EXPECT_EQ(back.FindFunctionAt(0x1100), back.FindFunction(ids::kHelper));

    // The tables let go of their records while the image is still alive, and look-ups find nothing
    // afterwards.
    back.ReleaseInPlace();
    globalNames.ReleaseInPlace();
    EXPECT_EQ(back.FindType(ids::kInt), nullptr);
    delete blockBack;
}

TEST(UnitRecords, RecordsTakeTheSizesOfTheirLayout) {
    UnitWriter out;
    CVBaseType integer(TypeKind::kInt, 4, true);
    integer.SetName("int");
    integer.Write(out);
    // 4 bytes of tag, 20 of fixed fields and 4 for "int" with its zero make 28.
    EXPECT_EQ(out.bytes().size(), 4u + 20u + 4u);

    // A class with a plain and a member variable, one member function, no
    // nested types and one base with two steps.
    CVClassType cls;
    cls.SetKind(TypeKind::kClass);
    CVVariableImpl plain;
    CVMemberVariable member;
    cls.AppendMember(&plain);
    cls.AppendMember(&member);
    cls.InsertMemberFunction("f", 3);
    auto* base = new CVInheritInfoImpl;
    CVLocationImpl s1, s2;
    base->GetLocation()->assign({&s1, &s2});
    cls.AppendBaseClass(base);
    UnitWriter classOut;
    cls.Write(classOut);
    // In order: tag, fixed part, empty name and member count (93); the plain variable (45); the
    // member variable (69); the function count with "f", its zero and its id (10); the nested type
    // and base counts (8); the base with its step count and two steps of 20 (72). The total is
    // 297, with no padding between parts.
    const std::size_t expected = 4 + 84 + 1 + 4 + (4 + 36 + 1 + 4) + (4 + 60 + 1 + 4) + 4 +
                                 (2 + 4) + 4 + 4 + (28 + 4 + 2 * 20);
    EXPECT_EQ(classOut.bytes().size(), expected);
    std::vector<char> bytes = asChars(classOut.bytes());
    EXPECT_EQ(getWord(bytes, 0), 14u);
    UnitImage image(bytes);
    CVType* back = readTaggedType(image);
    ASSERT_NE(back, nullptr) << image.error();
    EXPECT_TRUE(image.atEnd());
    EXPECT_EQ(describe(*back), describe(cls));

    // A text that runs to the end of the buffer without its zero.
    std::vector<char> noZero = asChars(out.bytes());
    // Dropping the last byte leaves "int" without its zero, 27 bytes in all.
    noZero.pop_back();
    UnitImage cut(noZero);
    EXPECT_EQ(readTaggedType(cut), nullptr);
    EXPECT_NE(cut.error().find("text past the end"), std::string::npos) << cut.error();
}

// A small unit: type count at 0; the first type's tag at 8, its class word at
// 12, its name word at 16.
struct SmallUnit {
    SmallUnit() {
        auto* integer = new CVBaseType(TypeKind::kInt, 4, true);
        integer->SetName("int");
        // The ids form a chain: variable 9 has type 5, the typedef, which refers to type 2, the
        // integer. The corruptions below rely on these numbers and on the names.
        table.AddType(2, integer);
        auto* alias = new CVModifierType;
        alias->SetKind(TypeKind::kTypedef);
        alias->SetRefType(2);
        alias->SetName("word");
        table.AddType(5, alias);
        auto* v = new CVVariableImpl;
        v->SetName("v");
        v->SetType(5);
        steps[0].SetOp(145);
        steps[0].SetOperand1(8);
        steps[0].SetOperandCount(1);
        v->GetLocation()->push_back(&steps[0]);
        table.AddVariable(9, v);
        auto* f = new CVFunctionImpl;
        f->SetName("f");
        f->SetLowAddr(0x10);
        f->SetHighAddr(0x20);
        f->AppendParameter(v);
        table.AddFunction(11, f);
        UnitWriter out;
        table.Write(out);
        // Copies the bytes out, because the writer ends with this constructor.
        bytes = asChars(out.bytes());
    }
    // Declared before the table so that it is destroyed after it; the variable's location list
    // points at this step.
    CVLocationImpl steps[1];
    CVNameTableImpl table;
    std::vector<char> bytes;
};

// Returns an empty text when the read succeeds and the error otherwise, or "?" for a failure
// without a message, so callers need to compare with "" alone.
std::string readFails(std::vector<char> bytes) {
    UnitImage image(std::move(bytes));
    CVNameTableImpl table;
    if (table.ReadInPlace(image)) return "";
    EXPECT_EQ(table.FindType(2), nullptr);  // a failed read leaves the table empty
    return image.error().empty() ? "?" : image.error();
}

TEST(UnitRecords, CorruptedRecordsFailCleanly) {
    const SmallUnit unit;
    // The intact bytes must read first, or every case below could fail for a reason of its own.
    ASSERT_EQ(readFails(unit.bytes), "");
    const std::size_t varCountAt = [&] {
        // Behind both types: find the variable count by writing the types alone.
        UnitWriter out;
        // Repeats the start of the table's layout: the count 2, then an id before each type. The
        // position reached is where the variable count stands, byte 77 here.
        out.u32(2);
        for (const auto& [id, t] : unit.table.types()) {
            out.u32(id);
            t->Write(out);
        }
        return static_cast<std::size_t>(out.position());
    }();
    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> corrupt;
    };
    // The first type's id is at 4, so writing 7 there puts it ahead of id 5 and breaks the rising
    // order. Each case damages one thing and leaves the rest readable.
    const Case cases[] = {
        {"wrong tag", [](auto& b) { putWord(b, 4 + 4, 99); }},
        {"tag of a variable where a type stands", [](auto& b) { putWord(b, 8, 3); }},
        {"unknown class number", [](auto& b) { putWord(b, 12, 0xDEAD); }},
        {"class number of another layout", [](auto& b) { putWord(b, 12, 2); }},
        {"type count past the end", [](auto& b) { putWord(b, 0, 0xFFFFFFFF); }},
        {"variable count past the end", [&](auto& b) { putWord(b, varCountAt, 1000); }},
        {"step count past the end", [](auto& b) {
             // The variable's step count sits right after its name "v".
             const std::string name("v\0", 2);
             auto it = std::search(b.begin(), b.end(), name.begin(), name.end());
             // The count follows the two bytes of the name. At 20 bytes a step, 0x10000000 steps
             // would need 5 GiB, so the count has to be checked against the bytes left before
             // anything is built.
             putWord(b, static_cast<std::size_t>(it - b.begin()) + 2, 0x10000000);
         }},
        {"truncated inside a record", [](auto& b) { b.resize(b.size() - 3); }},
        {"name offset out of range", [](auto& b) { putWord(b, 16, 0xFFFFFF00); }},
        {"name offset not at the name", [](auto& b) { putWord(b, 16, getWord(b, 16) + 1); }},
        {"id loop", [](auto& b) {
             // The typedef "word" (id 5) made to name itself.
             const std::string name("word", 5);
             auto it = std::search(b.begin(), b.end(), name.begin(), name.end());
             // The fixed part of a typedef is the 28 bytes ahead of its name. "word" starts at 72,
             // so the part starts at 44 and the referenced id is at 56.
             const std::size_t fixed = static_cast<std::size_t>(it - b.begin()) - 28;
             putWord(b, fixed + 12, 5);
         }},
        {"ids out of order", [](auto& b) { putWord(b, 4, 7); }},
        {"trailing zero counts missing", [](auto& b) { b.resize(b.size() - 1); }},
        {"empty", [](auto& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so damage does not add up.
        std::vector<char> bytes = unit.bytes;
        c.corrupt(bytes);
        EXPECT_NE(readFails(bytes), "") << c.what;
    }
}

TEST(UnitRecords, ALoopAcrossTwoTypedefsIsRefused) {
    CVNameTableImpl table;
    // 3 refers to 4 and 4 back to 3, so a check for a type naming itself is not enough. Writing
    // accepts the loop and reading refuses it, which keeps code that strips typedefs from running
    // forever.
    for (auto [id, ref] : {std::pair{3u, 4u}, std::pair{4u, 3u}}) {
        auto* t = new CVModifierType;
        t->SetKind(TypeKind::kTypedef);
        t->SetRefType(ref);
        table.AddType(id, t);
    }
    UnitWriter out;
    table.Write(out);
    UnitImage image(asChars(out.bytes()));
    CVNameTableImpl back;
    EXPECT_FALSE(back.ReadInPlace(image));
    EXPECT_NE(image.error().find("loop"), std::string::npos) << image.error();
}

TEST(UnitRecords, EveryTruncationAndEveryFlippedByteIsHandled) {
    ProgramFixture p;
    UnitWriter out;
    p.records.Write(out);
    const std::vector<char> full = asChars(out.bytes());
    // Cuts at each length from 0 up to one byte short; none may pass for a whole table.
    for (std::size_t n = 0; n < full.size(); ++n)
        ASSERT_NE(readFails(std::vector<char>(full.begin(), full.begin() + n)), "") << n;
    const SmallUnit unit;
    for (std::size_t i = 0; i < unit.bytes.size(); ++i) {
        std::vector<char> bytes = unit.bytes;
        // 0xA5 flips four of the eight bits, so 0x02 becomes 0xA7. The result is not compared,
        // since a changed operand or address can still be a valid record.
        bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
        readFails(bytes);  // may read back other values, must never crash
    }
}

TEST(UnitFile, FramingRefusesAnythingButAnIntactFileOfThisVersion) {
    const SmallUnit unit;
    const auto payload = std::as_bytes(std::span<const char>(unit.bytes));
    const std::vector<std::byte> good = encodeUnitFile(payload);
    std::vector<char> back;
    ASSERT_EQ(decodeUnitFile(good, back), UnitFileStatus::Ok);
    EXPECT_EQ(back, unit.bytes);

    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> corrupt;
        UnitFileStatus expected;
    };
    // Offsets 4 and 8 are the header's version and payload length, lowest byte first. There is no
    // bounds check, so it suits offsets inside the file alone.
    auto setWord = [](std::vector<std::byte>& f, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = std::byte((v >> (8 * i)) & 0xFF);
    };
    // The expected statuses also fix the order of the checks: a file one byte short reports its
    // length and not its checksum. The length 0xFFFFFFF0 is so near the top that adding 16 or more
    // in 32 bits would wrap to a small number. A flipped payload bit leaves the header whole, so
    // just the checksum can notice it.
    const Case cases[] = {
        {"short header", [](auto& f) { f.resize(10); }, UnitFileStatus::TooShort},
        {"magic", [](auto& f) { f[0] = std::byte{'X'}; }, UnitFileStatus::BadMagic},
        {"version", [&](auto& f) { setWord(f, 4, 2); }, UnitFileStatus::BadVersion},
        {"length past the end", [&](auto& f) { setWord(f, 8, 0xFFFFFFF0); },
         UnitFileStatus::LengthMismatch},
        {"truncated", [](auto& f) { f.pop_back(); }, UnitFileStatus::LengthMismatch},
        {"one payload bit", [](auto& f) { f[kUnitFileHeaderSize + 9] ^= std::byte{1}; },
         UnitFileStatus::BadChecksum},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> file = good;
        c.corrupt(file);
        EXPECT_EQ(decodeUnitFile(file, back), c.expected) << c.what;
    }
    // A file that cannot be opened has its own status, apart from those for damaged contents.
    EXPECT_EQ(readUnitFile("/nonexistent/unit.tmp", back), UnitFileStatus::IoError);
}

}  // namespace
