// Units that include one header repeat its types; the reader keeps one record
// of each and lets the later units' ids answer with it. These tests read the
// same compiled programs with the sharing switched off and on and ask both
// databases the same questions, with every id a record holds described by
// the record it answers, so that nothing but the sharing can differ.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/type_kind.h"
#include "core/cppdb/location_target.h"
#include "core/expr/evaluator_target.h"
#include "core/loaders/dwarf2/dwarf2_type_sharing.h"
#include "database_answers.h"
#include "elf_fixture.h"
#include "platform/system/temporary_files.h"

namespace qel::test {
namespace {

using Answers = std::map<std::string, std::string>;

// A type by what it holds, the types it refers to described in turn down to
// `depth` levels (then by name), never by their ids.
std::string deep(const CVType* t, int depth);

// Whether the words a resident copy of the on-demand database answers from
// its own class (count, element, stride, return and member-class types) are
// described: they are not when answers from copies are compared with
// answers from the records themselves.
bool describeCopyWords = true;

std::string typeAt(std::uint32_t id, int depth) {
    if (id == 0) return "0";
    const CVType* t = RefDebugInfo::ID2Type(id);
    if (!t) return "missing";
    return depth > 0 ? deep(t, depth) : std::string("'") + (t->GetName() ? t->GetName() : "") + "'";
}

std::string deepMember(const CVVariable* m, int depth) {
    if (!m) return "null";
    std::ostringstream out;
    out << (m->GetName() ? m->GetName() : "") << " type " << typeAt(m->GetType(), depth);
    for (const CVLocation* step : *m->GetLocation()) out << " @" << step->GetOp() << "/" << step->GetOperand1();
    if (m->IsBitField()) out << " bits " << m->GetBitSize() << "+" << m->GetBitOffset();
    out << " value " << m->GetConstValue() << " access " << m->GetAccessibility()
        << (m->IsExternal() ? " extern" : "") << (m->IsArtificial() ? " artificial" : "") << " in "
        << typeAt(m->GetParentType(), 0);
    return out.str();
}

std::string deep(const CVType* t, int depth) {
    if (!t) return "null";
    std::ostringstream out;
    out << "{'" << (t->GetName() ? t->GetName() : "") << "' kind " << t->GetKind() << " size " << t->GetSize()
        << (t->IsSigned() ? " signed" : "") << " ref " << typeAt(t->GetRefType(), depth - 1) << " parent "
        << typeAt(t->GetParentType(), 0);
    if (describeCopyWords)
        out << " count " << t->GetCount() << " stride " << t->GetStride() << " element "
            << typeAt(t->GetElementType(), depth - 1) << " returns " << typeAt(t->GetReturnType(), depth - 1)
            << " class " << typeAt(t->GetMemberClass(), depth - 1);
    if (const CVVariableList* members = t->GetMembers())
        for (const CVVariable* m : *members) out << " ." << deepMember(m, depth - 1);
    out << "}";
    return out.str();
}

std::string deepVariable(const CVVariable* v) {
    if (!v) return "null";
    return deepMember(v, 3);
}

std::string deepFunction(const CVFunction* f) {
    if (!f) return "null";
    return describe(f) + " returns " + typeAt(f->GetReturnType(), 2);
}

// Memory whose every byte tells its address apart, so that a value read at a
// wrong offset or bit position shows; registers hold one frame base.
class PatternTarget final : public core::expr::EvaluatorTarget, public core::cppdb::LocationTarget {
public:
    static std::uint8_t byteAt(std::uint32_t address) { return std::uint8_t(address * 7 + (address >> 8) + 3); }
    bool readMemory(std::uint32_t address, std::span<std::uint8_t> out) override {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = byteAt(address + std::uint32_t(i));
        return true;
    }
    bool writeMemory(std::uint32_t, std::span<const std::uint8_t>) override { return false; }
    std::optional<std::uint32_t> readRegister(std::int32_t) override { return kFrameBase; }
    std::uint32_t pointerSize() override { return 4; }
    bool bigEndian() override { return false; }
    bool hasRamMonitor() override { return false; }
    bool ramMonitorWindow(std::uint32_t&, std::uint32_t&) override { return false; }
    bool readRamMonitor(std::uint32_t, std::span<std::uint8_t>, std::span<std::uint8_t>) override { return false; }
    std::int32_t portKind() override { return 0; }
    std::uint32_t debugRegister(std::uint32_t) override { return kFrameBase; }
    std::uint32_t memoryValue(std::uint32_t address, std::uint32_t bytes) override {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < bytes && i < 4; ++i) v |= std::uint32_t{byteAt(address + i)} << (8 * i);
        return v;
    }
    std::uint32_t addressSize() override { return 4; }
    std::uint32_t targetRegister(std::uint32_t) override { return kFrameBase; }
    std::optional<core::cppdb::SelectedFrame> selectedFrame() override { return std::nullopt; }

private:
    static constexpr std::uint32_t kFrameBase = 0x7000;
};

// The evaluator's answer at the code address: kind, address and value.
std::string evaluated(const std::string& text, std::uint32_t scope) {
    Symbol_Node_tag* chain = nullptr;
    if (CEXP_Get_Symbol_Node(text.c_str(), &chain) != 1) return "unparsed";
    const ANSWER_tag* answer = CEXP_Gen_Tree(chain, scope);
    std::ostringstream out;
    if (answer)
        out << "kind " << answer->kind << " at " << answer->address << " value " << answer->value << "/"
            << answer->value_high << " type " << deep(answer->type, 1);
    else
        out << "refused";
    CEXP_Delete_Symbol_Node(chain);
    return out.str();
}

struct Program {
    std::filesystem::path file;
    std::vector<ToolSymbol> symbols;
    std::uint32_t infoSize = 0;

    std::uint32_t address(const std::string& name) const {
        for (const ToolSymbol& s : symbols)
            if (s.name == name) return s.value;
        return 0;
    }
};

std::optional<Program> shared(int units, bool moved = false) {
    const auto file = sharedHeaderFixture(units, moved);
    if (!file) return std::nullopt;
    Program p{*file, toolSymbols(*file), 0};
    for (const ToolSection& s : toolSections(*file))
        if (s.name == ".debug_info") p.infoSize = s.size;
    return p;
}

// The questions of one unit, asked with the current scope in its function.
void askUnit(const Program& program, char unit, Answers& a) {
    const std::string u(1, unit);
    const std::string at = "unit " + u + ": ";
    const std::uint32_t code = program.address("run_" + u) + 4;
    RefDebugInfo::SetCurrentScope(code);
    for (const char* name : {"node", "pair", "list", "word", "colour", "node_t", "word_t", "nosuch"}) {
        a[at + "Name2Type " + name] = deep(RefDebugInfo::Name2Type(name), 3);
        a[at + "Name2Type file " + name] = deep(RefDebugInfo::Name2Type(name, kScopeFile), 3);
        a[at + "IsTypedef " + name] = IsTypedef(name) ? "yes" : "no";
    }
    std::string types;
    for (const CVType* t = RefDebugInfo::FirstType(kScopeFile); t; t = RefDebugInfo::NextType())
        types += deep(t, 2) + ";";
    a[at + "FirstType file"] = types;
    for (const std::string& name : std::vector<std::string>{"g_" + u, "list_" + u, "word_" + u, "colour_" + u, "named_" + u, "wt_" + u, "local_" + u, "p", "n"}) {
        const CVVariable* v = RefDebugInfo::Name2Vari(name.c_str());
        a[at + "Name2Vari " + name] = deepVariable(v);
        if (!v) continue;
        const CVType* type = RefDebugInfo::ID2Type(v->GetType());
        for (const char* member : {"next", "pairs", "value", "extra", "count", "b", "nosuch"})
            a[at + "Type2MemVari " + name + "." + member] = deepMember(RefDebugInfo::Type2MemVari(type, member), 2);
    }
    std::string locals;
    for (const CVVariable* v = RefDebugInfo::FirstVari(kScopeLocal); v; v = RefDebugInfo::NextVari())
        locals += deepVariable(v) + ";";
    a[at + "FirstVari local"] = locals;
    a[at + "GetCurrentFunc"] = deepFunction(RefDebugInfo::GetCurrentFunc());
    // The evaluator through the shared types, over memory of a pattern.
    for (const std::string& text :
         std::vector<std::string>{"&g_" + u + ".next", "&g_" + u + ".pairs[1].x", "&g_" + u + ".value", "&list_" + u + ".count",
          "&word_" + u + ".b[2]", "sizeof(struct node)", "sizeof g_" + u + ".pairs", "sizeof(union word)",
          "BLUE", "RED + GREEN", "sizeof(node_t)", "&n->prev", "g_" + u + ".id", "g_" + u + ".level",
          "g_" + u + ".flags", "g_" + u + ".pairs[1].z", "g_" + u + ".pairs[0].y", "g_" + u + ".colour",
          "g_" + u + ".next->prev->id", "list_" + u + ".head->pairs[1].x", "word_" + u + ".b[3]", "n->value.i",
          "local_" + u, "p.z", "named_" + u + ".pairs[1].x", "wt_" + u + ".b[1]", "sizeof(word_t)"})
        a[at + "CEXP_Gen_Tree " + text] = evaluated(text, code);
}

Answers ask(const Program& program, const DatabaseKind& kind, int units, bool everyId) {
    Answers a;
    PatternTarget target;
    core::expr::ScopedEvaluatorTarget evaluatorTarget(target);
    core::cppdb::ScopedLocationTarget locationTarget(target);
    EXPECT_TRUE(loadProgram(program.file, kind));
    if (everyId) {
        // Every id the program's entries could have: each answers the same
        // record, or nothing, either way.
        for (std::uint32_t id = 0; id < program.infoSize; ++id) {
            if (const CVType* t = RefDebugInfo::ID2Type(id)) a["ID2Type " + std::to_string(id)] = deep(t, 3);
            if (const CVVariable* v = RefDebugInfo::ID2Vari(id)) a["ID2Vari " + std::to_string(id)] = deepVariable(v);
            if (const CVFunction* f = RefDebugInfo::ID2Func(id)) a["ID2Func " + std::to_string(id)] = deepFunction(f);
        }
    }
    for (int u = 0; u < units; ++u) askUnit(program, char('a' + u), a);
    // A temporary type's ids lie above every type id of the program.
    CTypeList chain(2);
    chain[0].SetName("temp");
    chain[0].SetKind(TypeKind::kPointer);
    chain[1].SetKind(TypeKind::kInt);
    const CVType* temp = RefDebugInfo::NewTempType(&chain);
    a["NewTempType id"] = temp ? std::to_string(temp->GetRefType()) : "none";
    unloadProgram();
    return a;
}

void expectSame(const Answers& expected, const Answers& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (const auto& [question, answer] : expected) {
        const auto other = actual.find(question);
        ASSERT_NE(other, actual.end()) << question;
        EXPECT_EQ(answer, other->second) << question << " (expected: unshared, actual: shared)";
    }
}

// Units, and whether units b and c lay the header's types out alike at other
// places of each.
struct Units {
    int count = 2;
    bool moved = false;
};

class TypeSharingTest : public ::testing::TestWithParam<Units> {
protected:
    void TearDown() override { core::loaders::setDwarf2TypeSharing(true); }

    Answers read(const Program& program, bool sharing, bool onDemand = false, bool everyId = true) {
        core::loaders::setDwarf2TypeSharing(sharing);
        return ask(program, {onDemand, temp_.path().string()}, GetParam().count, everyId);
    }

    system::TemporaryFolder temp_{"qelvar_sharing_"};
};

TEST_P(TypeSharingTest, EveryAnswerIsTheSameWithAndWithoutSharing) {
    const auto program = shared(GetParam().count, GetParam().moved);
    if (!program) FAIL() << "no 32-bit C compiler here";
    const Answers unshared = read(*program, false);
    const Answers sharedAnswers = read(*program, true);
    EXPECT_GT(unshared.size(), 100u);
    expectSame(unshared, sharedAnswers);
}

// The on-demand database answers an id from the units its caches hold; the
// first definitions it keeps resident for the repeats answer their ids (and
// their members') even when no cache holds their unit. Every other answer is
// the same.
TEST_P(TypeSharingTest, TheOnDemandDatabaseAnswersTheSameWithAndWithoutSharing) {
    const auto program = shared(GetParam().count, GetParam().moved);
    if (!program) FAIL() << "no 32-bit C compiler here";
    // Without sharing, ids of a unit no cache holds are answered by copies.
    describeCopyWords = false;
    const Answers unshared = read(*program, false, true);
    const Answers sharedAnswers = read(*program, true, true);
    for (const auto& [question, answer] : unshared) {
        const auto other = sharedAnswers.find(question);
        ASSERT_NE(other, sharedAnswers.end()) << question;
        EXPECT_EQ(answer, other->second) << question;
    }
    for (const auto& [question, answer] : sharedAnswers) {
        if (unshared.count(question)) continue;
        EXPECT_TRUE(question.rfind("ID2Type ", 0) == 0 || question.rfind("ID2Vari ", 0) == 0) << question;
    }
    describeCopyWords = true;
}

TEST_P(TypeSharingTest, TheOnDemandDatabaseAnswersAsTheSharedInMemoryOne) {
    const auto program = shared(GetParam().count, GetParam().moved);
    if (!program) FAIL() << "no 32-bit C compiler here";
    const Answers inMemory = read(*program, true, false, false);
    const Answers onDemand = read(*program, true, true, false);
    expectSame(inMemory, onDemand);
}

INSTANTIATE_TEST_SUITE_P(Units, TypeSharingTest, ::testing::Values(Units{2}, Units{3}, Units{3, true}),
                         [](const ::testing::TestParamInfo<Units>& info) {
                             return std::to_string(info.param.count) + (info.param.moved ? "Moved" : "");
                         });

// Units whose types are laid out as an earlier unit's at other places but
// differ where the bytes alone do not tell: each variable answers with its
// own unit's type, shared or not; and variables whose types do repeat
// answer with one record.
struct MovedUnits {
    const char* name;
    std::vector<std::string> units;
    std::vector<std::pair<std::string, std::string>> oneRecord = {};
};
void PrintTo(const MovedUnits& units, std::ostream* out) { *out << units.name; }

class MovedRepeatTest : public ::testing::TestWithParam<MovedUnits> {
protected:
    void TearDown() override { core::loaders::setDwarf2TypeSharing(true); }

    Answers read(const std::filesystem::path& file, bool sharing, bool onDemand) {
        core::loaders::setDwarf2TypeSharing(sharing);
        Answers a;
        EXPECT_TRUE(loadProgram(file, {onDemand, temp_.path().string()}));
        for (const ToolSymbol& symbol : toolSymbols(file))
            if (symbol.type == "OBJECT")
                a["variable " + symbol.name] = deepVariable(RefDebugInfo::Name2Vari(symbol.name.c_str(), kScopeGlobal));
        std::uint32_t infoSize = 0;
        for (const ToolSection& section : toolSections(file))
            if (section.name == ".debug_info") infoSize = section.size;
        for (std::uint32_t id = 0; id < infoSize; ++id)
            if (const CVType* t = RefDebugInfo::ID2Type(id)) a["ID2Type " + std::to_string(id)] = deep(t, 3);
        unloadProgram();
        return a;
    }

    system::TemporaryFolder temp_{"qelvar_sharing_"};
};

TEST_P(MovedRepeatTest, EveryVariableHasItsOwnUnitsType) {
    const auto file = movedFixture(GetParam().name, GetParam().units);
    if (!file) FAIL() << "no 32-bit C compiler here";
    for (const bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "on demand" : "in memory");
        // The on-demand database's copies of a shared definition's records
        // answer the copy words from their own class.
        describeCopyWords = !onDemand;
        const Answers unshared = read(*file, false, onDemand);
        EXPECT_GE(unshared.size(), 2u);
        expectSame(unshared, read(*file, true, onDemand));
    }
    describeCopyWords = true;
    ASSERT_TRUE(loadProgram(*file, {false, temp_.path().string()}));
    const auto typeOf = [](const std::string& name) {
        const CVVariable* v = RefDebugInfo::Name2Vari(name.c_str(), kScopeGlobal);
        return v ? RefDebugInfo::ID2Type(v->GetType()) : nullptr;
    };
    for (const auto& [first, repeat] : GetParam().oneRecord) {
        ASSERT_NE(typeOf(first), nullptr) << first;
        EXPECT_EQ(typeOf(first), typeOf(repeat)) << repeat << "'s type is read again rather than answered by " << first
                                                 << "'s";
    }
    unloadProgram();
}

INSTANTIATE_TEST_SUITE_P(
    Guards, MovedRepeatTest,
    ::testing::Values(MovedUnits{"OtherMemberNames", {"names_a.c", "names_b_further_on.c"}},
                      MovedUnits{"AMemberOfAnotherPointer", {"back_a.c", "back_b_further_on.c"}},
                      MovedUnits{"APieceWrittenBefore",
                                 {"copied_a.c", "copied_b_further_on.c"},
                                 {{"first_a", "first_b"}, {"second_a", "second_b"}}}),
    [](const ::testing::TestParamInfo<MovedUnits>& info) { return std::string(info.param.name); });

// The records the variables' types answer with, in either database: one
// record for the units whose header is the same, another for the unit whose
// struct node has one member more (and for the list that points to it).
TEST(TypeSharing, ARepeatIsTheFirstRecordAndADifferentHeaderIsNot) {
    const auto program = shared(3);
    if (!program) FAIL() << "no 32-bit C compiler here";
    system::TemporaryFolder temp("qelvar_sharing_");
    for (const bool onDemand : {false, true})
        for (const bool sharing : {false, true}) {
            SCOPED_TRACE(std::string(onDemand ? "on demand, " : "in memory, ") + (sharing ? "sharing" : "not sharing"));
            core::loaders::setDwarf2TypeSharing(sharing);
            ASSERT_TRUE(loadProgram(program->file, {onDemand, temp.path().string()}));
            const auto typeOf = [](const std::string& name) {
                const CVVariable* v = RefDebugInfo::Name2Vari(name.c_str(), kScopeGlobal);
                return v ? RefDebugInfo::ID2Type(v->GetType()) : nullptr;
            };
            // named_ and wt_ are declared through typedefs of struct node and
            // union word.
            for (const char* kind : {"g_", "list_", "word_", "colour_", "named_", "wt_"}) {
                const std::string k = kind;
                ASSERT_NE(typeOf(k + "a"), nullptr) << kind;
                EXPECT_EQ(typeOf(k + "a") == typeOf(k + "b"), sharing) << kind;
                const bool differs = k == "g_" || k == "list_" || k == "named_";
                EXPECT_EQ(typeOf(k + "a") == typeOf(k + "c"), sharing && !differs) << kind;
            }
            EXPECT_EQ(typeOf("g_c")->GetMembers()->size(), typeOf("g_a")->GetMembers()->size() + 1);
            unloadProgram();
        }
    core::loaders::setDwarf2TypeSharing(true);
}

}  // namespace
}  // namespace qel::test
