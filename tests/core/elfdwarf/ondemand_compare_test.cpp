// The on-demand database answers as the in-memory one: both load the same
// compiled programs and answer one table of questions, compared by value.
// The rows that may differ are the ones where the on-demand design answers
// otherwise on purpose; each names why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "core/api/load.h"
#include "core/debuginfo/ctype.h"
#include "core/debuginfo/type_kind.h"
#include "database_answers.h"
#include "elf_fixture.h"
#include "platform/system/temporary_files.h"

namespace qel::test {
namespace {

using Answers = std::map<std::string, std::string>;

// Lower case without a 0x prefix; units() reads such numbers back with base 16.
std::string hex(std::uint32_t v) {
    std::ostringstream out;
    out << std::hex << v;
    return out.str();
}

// Collects an iteration as a sorted set, for the walks whose order the two
// databases choose differently.
template <class Record>
std::string asSet(const Record* first, const std::function<const Record*()>& next) {
    // A multiset, so that a record delivered twice by one database and once by the other still
    // shows as a difference.
    std::multiset<std::string> items;
    // Ends the walk after 10000 records, so that a chain that never reaches null cannot hang the
    // test.
    int guard = 0;
    for (const Record* r = first; r && guard < 10000; r = next(), ++guard) items.insert(describe(r));
    std::string out;
    for (const std::string& s : items) out += s + ";";
    return out;
}

// Puts questions to whichever database is loaded and files each answer as text under the text of
// its question. Both databases are asked by the same code, so equal questions get equal keys and
// the answers can be paired later. The symbols are held by reference and must outlive the Asker.
class Asker {
public:
    explicit Asker(const std::vector<ToolSymbol>& symbols) : symbols_(symbols) {}

    Answers answers;
    // A question asked twice keeps its last answer, so callers put a label such as "none" or "run"
    // in front when the same names are asked from different scopes.
    void put(const std::string& q, const std::string& a) { answers[q] = a; }

    // Addresses come from the binary tool's symbol list and not from the database under test, so
    // both databases are asked about the same places. A name that is not found gives 0.
    std::uint32_t start(const std::string& name) const {
        for (const ToolSymbol& s : symbols_)
            if (s.name == name && s.type == "FUNC") return s.value;
        return 0;
    }
    // The address of the last byte, inclusive: a function at 0x1000 of size 0x20 gives 0x101f.
    std::uint32_t last(const std::string& name) const {
        for (const ToolSymbol& s : symbols_)
            if (s.name == name && s.type == "FUNC") return s.value + s.size - 1;
        return 0;
    }

    // Unit, source and function lists are kept in the order the walks deliver them, so here a
    // different order counts as a different answer.
    void units() {
        std::string list;
        std::uint32_t id = 0;
        const char* name = nullptr;
        // The units are gathered completely before anything else is asked, so no other query falls
        // between two steps of the unit walk. Names are copied into strings at the same time.
        std::vector<std::pair<std::uint32_t, std::string>> found;
        for (bool ok = RefDebugInfo::GetFirstCompUnit(&id, &name); ok;
             ok = RefDebugInfo::GetNextCompUnit(&id, &name))
            found.emplace_back(id, name);
        for (const auto& [unitId, unitName] : found) {
            list += hex(unitId) + ":" + unitName + ";";
            std::string sources;
            const char* source = nullptr;
            for (bool ok = RefDebugInfo::GetFirstSrcName(unitId, &source); ok;
                 ok = RefDebugInfo::GetNextSrcName(&source))
                sources += std::string(source) + ";";
            put("GetFirstSrcName " + unitName, sources);
            std::uint32_t byName = 0;
            put("Name2CompUnitID " + unitName,
                RefDebugInfo::Name2CompUnitID(unitName.c_str(), &byName) ? hex(byName) : "none");
            // Whether case matters in a unit name is not laid down here; the two databases merely
            // have to treat it alike.
            std::string upper = unitName;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            put("Name2CompUnitID upper " + unitName,
                RefDebugInfo::Name2CompUnitID(upper.c_str(), &byName) ? hex(byName) : "none");
            std::string functions;
            std::uint32_t functionId = 0;
            for (bool ok = RefDebugInfo::GetFirstFunc(unitId, &functionId); ok;
                 ok = RefDebugInfo::GetNextFunc(&functionId))
                functions += hex(functionId) + ";";
            put("GetFirstFunc " + unitName, functions);
            std::string byId;
            // Takes the ids back out of the list just built, for example "b;2f;" gives 0xb and
            // 0x2f, and looks each one up by itself.
            std::istringstream ids(functions);
            for (std::string one; std::getline(ids, one, ';');)
                byId += describe(RefDebugInfo::ID2Func(std::stoul(one, nullptr, 16))) + ";";
            put("ID2Func of " + unitName, byId);
        }
        put("GetFirstCompUnit", list);
        put("Name2CompUnitID nosuch", RefDebugInfo::Name2CompUnitID("nosuch.c", &id) ? "found" : "none");
    }

    // Tests both edges of each function as well as its inside. With a first byte at 0x1000 and a
    // last at 0x101f the addresses are 0x1000, 0x100f, 0x101f and 0x1020, the last of them already
    // outside.
    void addresses(const std::vector<std::string>& functions) {
        for (const std::string& f : functions) {
            const std::uint32_t low = start(f), high = last(f);
            for (const auto& [where, address] :
                 {std::pair<const char*, std::uint32_t>{"start", low}, {"middle", (low + high) / 2},
                  {"end", high}, {"after", high + 1}}) {
                std::uint32_t unitId = 0;
                const char* unitName = nullptr;
                const std::string key = std::string(" ") + f + " " + where;
                put("Addr2CompUnit" + key, RefDebugInfo::Addr2CompUnit(address, &unitId, &unitName)
                                               ? hex(unitId) + ":" + unitName
                                               : "none");
                put("Addr2Func" + key, describe(RefDebugInfo::Addr2Func(address)));
            }
        }
        // Addresses at the very bottom and top of the 32-bit range, where a linked program
        // normally has no code.
        for (std::uint32_t gap : {0u, 0x100u, 0xFFFFFFF0u})
            put("Addr2Func gap " + hex(gap), describe(RefDebugInfo::Addr2Func(gap)));
    }

    // The scope stays set after the call, and the variable, type and function questions that
    // follow depend on it. Everything is read back even when the call fails, because what remains
    // current after a failure is part of the answer.
    void currentScope(const std::string& label, std::uint32_t address) {
        const bool ok = RefDebugInfo::SetCurrentScope(address);
        std::string text = ok ? "set" : "unset";
        if (const CVLocalScope* s = RefDebugInfo::GetCurrentScope())
            text += " scope [" + hex(s->GetLow()) + "," + hex(s->GetHigh()) + "]";
        if (const char* file = RefDebugInfo::GetCurrentFileName()) text += std::string(" file ") + file;
        text += " function " + describe(RefDebugInfo::GetCurrentFunc());
        if (const CVLocationList* fb = RefDebugInfo::GetCurrentFrameBase())
            for (const CVLocation* step : *fb) text += " fb " + hex(step->GetOp());
        std::int32_t offset = 0;
        // Added to the answer when the call succeeds, so a database that has no offset differs
        // from one that reports 0.
        if (RefDebugInfo::GetOffsetFromPrevFBpos(&offset)) text += " offset " + std::to_string(offset);
        put("SetCurrentScope " + label, text);
    }

    // Asks for each name without a scope, by scope kind and in "::", then walks all variables. The
    // label at says which current scope the answers belong to.
    void variables(const std::string& at, const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            const char* name = n.c_str();
            put(at + " Name2Vari " + n, describe(RefDebugInfo::Name2Vari(name)));
            // Kind 5 lies outside 1 to 3 and is asked to see how an unlisted kind is handled; the
            // first rule in kDifferences covers the on-demand answer to it.
            for (int scope : {1, 2, 3, 5})
                put(at + " Name2Vari " + n + " kind " + std::to_string(scope),
                    describe(RefDebugInfo::Name2Vari(name, static_cast<eScope>(scope))));
            put(at + " Name2Vari " + n + " ::", describe(RefDebugInfo::Name2Vari(name, "::")));
        }
        put(at + " FirstVari", listed<CVVariable>(RefDebugInfo::FirstVari(), RefDebugInfo::NextVari));
        for (int scope : {1, 2, 3})
            put(at + " FirstVari kind " + std::to_string(scope),
                listed<CVVariable>(RefDebugInfo::FirstVari(static_cast<eScope>(scope)),
                                   RefDebugInfo::NextVari));
    }

    // The counterpart of variables() for type names, with the typedef tests added. Look-ups
    // through "::" and kind 1 are the ones a rule in kDifferences treats as global.
    void types(const std::string& at, const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            const char* name = n.c_str();
            put(at + " Name2Type " + n, describe(RefDebugInfo::Name2Type(name)));
            for (int scope : {1, 2, 3})
                put(at + " Name2Type " + n + " kind " + std::to_string(scope),
                    describe(RefDebugInfo::Name2Type(name, static_cast<eScope>(scope))));
            put(at + " Name2Type " + n + " ::", describe(RefDebugInfo::Name2Type(name, "::")));
            put(at + " IsTypedef " + n, IsTypedef(name) ? "yes" : "no");
            put(at + " IsTypedefFromNamespace " + n + " ::",
                IsTypedefFromNamespace(name, "::") ? "yes" : "no");
        }
        put(at + " FirstType", listed<CVType>(RefDebugInfo::FirstType(), RefDebugInfo::NextType));
        for (int scope : {1, 2, 3})
            put(at + " FirstType kind " + std::to_string(scope),
                listed<CVType>(RefDebugInfo::FirstType(static_cast<eScope>(scope)),
                               RefDebugInfo::NextType));
    }

    void functions(const std::string& at, const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            const char* name = n.c_str();
            put(at + " Name2Func " + n, describe(RefDebugInfo::Name2Func(name)));
            for (int scope : {1, 2, 3, 5})
                put(at + " Name2Func " + n + " kind " + std::to_string(scope),
                    describe(RefDebugInfo::Name2Func(name, static_cast<eScope>(scope))));
            // The name is passed with a parameter list attached, as in "add(int)". The result is
            // the start of a walk, since more than one function may share the name.
            put(at + " Name2FuncNoParens " + n,
                asSet<CVFunction>(RefDebugInfo::Name2FuncNoParens((n + "(int)").c_str()),
                                  RefDebugInfo::NextFunc));
        }
        // Functions are compared as sorted sets, unlike the variables and types above, because the
        // on-demand walk goes in unit order.
        put(at + " FirstFunc", asSet<CVFunction>(RefDebugInfo::FirstFunc(), RefDebugInfo::NextFunc));
        for (int scope : {1, 2, 3})
            put(at + " FirstFunc kind " + std::to_string(scope),
                asSet<CVFunction>(RefDebugInfo::FirstFunc(static_cast<eScope>(scope)),
                                  RefDebugInfo::NextFunc));
    }

    void loadQueries() {
        std::string list;
        // Mode 2 starts the walk and mode 3 continues it, hence the step that always assigns 3.
        for (int mode = 2; const char* name = LOAD_GetOBJname(mode); mode = 3) list += std::string(name) + ";";
        put("LOAD_GetOBJname", list);
        // Sorted by the set, so the order in which functions are reported does not matter here.
        std::set<std::string> infos;
        const char* name = nullptr;
        std::uint32_t low = 0, high = 0;
        for (int mode = 2; LOAD_GetFuncInfo(&name, &low, &high, mode); mode = 3)
            infos.insert(std::string(name) + " " + hex(low) + "-" + hex(high));
        std::string all;
        for (const std::string& s : infos) all += s + ";";
        put("LOAD_GetFuncInfo", all);
    }

private:
    const std::vector<ToolSymbol>& symbols_;
};

// Asks a fixed series of questions about the C program. Their order matters: the "none" questions
// must precede the first currentScope call, and each later group relies on the scope set just
// before it.
Answers askCProgram(const std::filesystem::path& program, const DatabaseKind& kind) {
    EXPECT_TRUE(loadProgram(program, kind));
    const auto symbols = toolSymbols(program);
    Asker ask(symbols);
    ask.units();
    ask.addresses({"run", "add", "counter", "other_value", "_start"});
    ask.loadQueries();
    // Before any current scope, then inside run's loop block, then in the
    // second unit.
    ask.variables("none", {"g_outer", "same_name", "total"});
    ask.types("none", {"outer", "small_t"});
    ask.functions("none", {"add", "run", "other_value"});
    ask.currentScope("run", ask.start("run") + 0x20);
    // Four bytes further on, asked while a current scope is already held, so the path that starts
    // from an existing scope is compared as well.
    ask.currentScope("run again", ask.start("run") + 0x24);
    ask.variables("run", {"total", "i", "step", "g_outer", "same_name", "calls", "g_colour"});
    ask.types("run", {"outer", "inner", "colour", "small_t", "binop_t", "byte_t"});
    ask.functions("run", {"add", "run", "counter", "other_value", "_start"});
    const CVVariable* global = RefDebugInfo::Name2Vari("g_outer");
    // The type is reached through a variable's own reference to it, which tests that the ids a
    // database hands out can be used to ask it again. Without the variable the id is 0.
    const std::uint32_t outerId = global ? global->GetType() : 0;
    const CVType* outer = RefDebugInfo::ID2Type(outerId);
    ask.put("ID2Type g_outer's type", describe(outer));
    ask.put("Type2MemVari grid", describe(RefDebugInfo::Type2MemVari(outer, "grid")));
    ask.put("Type2MemVari none", describe(RefDebugInfo::Type2MemVari(outer, "nosuch")));
    const CVVariable* total = RefDebugInfo::Name2Vari("total");
    const std::uint32_t totalId = total ? 0 : 0;
    (void)totalId;
    std::uint32_t unitId = 0;
    const char* unitName = nullptr;
    // If just one database finds the unit, these two rows are missing from its answers and the
    // size check in compare() fails.
    if (RefDebugInfo::Addr2CompUnit(ask.start("add"), &unitId, &unitName)) {
        ask.put("Name2Func add in its unit", describe(RefDebugInfo::Name2Func("add", unitId)));
        ask.put("Name2Func add in unit 1", describe(RefDebugInfo::Name2Func("add", 1u)));
    }
    // The scope moves to the second unit, and names already asked from run are asked again to
    // compare what each database finds from there.
    ask.currentScope("other_value", ask.start("other_value") + 3);
    ask.variables("other", {"same_name", "g_outer"});
    // Comes after a valid scope on purpose, since the question is what remains current when the
    // new address belongs to no unit. No scope-dependent group follows it.
    ask.currentScope("outside", 0xFFFFFF00u);

    // Describes a pointer to int as a chain of two links, the outer one first and carrying the
    // name.
    CTypeList chain(2);
    chain[0].SetName("temp");
    chain[0].SetKind(TypeKind::kPointer);
    chain[1].SetKind(TypeKind::kInt);
    const CVType* temp = RefDebugInfo::NewTempType(&chain);
    ask.put("NewTempType", describe(temp));
    ask.put("NewTempType id", temp ? hex(temp->GetRefType()) : "none");
    ask.put("NewTempType empty", describe(RefDebugInfo::NewTempType(nullptr)));
    // The answers are strings by now, so they survive the unloading, and the next load finds no
    // program in place.
    unloadProgram();
    // A member is not moved out by a plain return, so the move is spelled out to avoid copying the
    // map.
    return std::move(ask.answers);
}

// The class program's counterpart of askCProgram, with the current scope placed inside a function
// whose symbol contains "sum", followed by questions about bases, members and overloads.
Answers askClassProgram(const std::filesystem::path& program, const DatabaseKind& kind) {
    EXPECT_TRUE(loadProgram(program, kind));
    const auto symbols = toolSymbols(program);
    Asker ask(symbols);
    ask.units();
    // C++ symbol names are mangled, so start() with its exact comparison would not find the
    // function. A FUNC whose name contains "sum" is taken instead, the last one if there are
    // several.
    std::uint32_t sum = 0;
    for (const ToolSymbol& s : symbols)
        if (s.name.find("sum") != std::string::npos && s.type == "FUNC") sum = s.value;
    ask.currentScope("sum", sum + 4);
    ask.variables("sum", {"x", "this", "g_derived"});
    ask.types("sum", {"Derived", "Base", "Other"});
    ask.functions("sum", {"variadic", "_start"});
    const CVType* derived = RefDebugInfo::Name2Type("Derived");
    // The name is given with a trailing "::" here and without one below, and also as the class
    // itself and as a name that is meant to find nothing, so that all these spellings are
    // compared.
    ask.put("FindBaseType Base::", describe(RefDebugInfo::FindBaseType(derived, "Base::")));
    ask.put("FindBaseType Derived", describe(RefDebugInfo::FindBaseType(derived, "Derived")));
    ask.put("FindBaseType none", describe(RefDebugInfo::FindBaseType(derived, "Nested")));
    ask.put("FindBaseTypeID Other", hex(RefDebugInfo::FindBaseTypeID(derived, "Other")));
    const CVInheritInfo* info = RefDebugInfo::FindInheritInfo(derived, "Other::");
    ask.put("FindInheritInfo Other", info ? hex(info->GetBaseType()) : "none");
    ask.put("Name2Vari count Derived::", describe(RefDebugInfo::Name2Vari("count", "Derived::")));
    ask.put("Name2Vari d Derived::", describe(RefDebugInfo::Name2Vari("d", "Derived::")));
    ask.put("FirstVari Derived::", listed<CVVariable>(RefDebugInfo::FirstVari("Derived::"),
                                                      RefDebugInfo::NextVari));
    ask.put("FirstType Derived::", listed<CVType>(RefDebugInfo::FirstType("Derived::"),
                                                  RefDebugInfo::NextType));
    ask.put("Name2Type Nested Derived::", describe(RefDebugInfo::Name2Type("Nested", "Derived::")));
    ask.put("Name2Func sum Derived::", describe(RefDebugInfo::Name2Func("sum", "Derived::")));
    // The same function name is looked up with an int and with a char argument list, to compare
    // how the two databases match parameters. Each argument carries both a type name and its
    // kinds.
    CParameterList intArgument(1);
    intArgument[0].typeName = "int";
    intArgument[0].kinds = {TypeKind::kInt};
    CParameterList charArgument(1);
    charArgument[0].typeName = "char";
    charArgument[0].kinds = {TypeKind::kChar};
    ask.put("Name2Func sum(int) Derived::",
            describe(RefDebugInfo::Name2Func("sum", &intArgument, "Derived::")));
    ask.put("Name2Func sum(char) Derived::",
            describe(RefDebugInfo::Name2Func("sum", &charArgument, "Derived::")));
    ask.put("FirstFunc Derived::", asSet<CVFunction>(RefDebugInfo::FirstFunc("Derived::"),
                                                     RefDebugInfo::NextFunc));
    ask.put("FirstFunc Base::", asSet<CVFunction>(RefDebugInfo::FirstFunc("Base::"),
                                                  RefDebugInfo::NextFunc));
    unloadProgram();
    return std::move(ask.answers);
}

// Where the on-demand database answers otherwise by design: each rule says
// why and accepts only the difference that reason explains.
struct Difference {
    const char* why;
    // Receives both answers, so a rule can demand a particular kind of deviation and not just
    // excuse a question altogether.
    bool (*explains)(const std::string& query, const std::string& inMemory,
                     const std::string& onDemand);
};

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap
    // round.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Consulted when two answers differ, and one rule that accepts is enough. A rule that accepts too
// much hides real differences, so each should be tied to the questions and answers its reason
// covers.
const Difference kDifferences[] = {
    {"scope kinds outside 1-3 find nothing (on-demand look-ups by name)",
     [](const std::string& q, const std::string&, const std::string& od) {
         return endsWith(q, " kind 5") && od == "null";
     }},
    {"function look-ups and walks return functions with code only, in unit order "
     "(a declaration, low 1 high 0, is passed over)",
     [](const std::string& q, const std::string& mem, const std::string&) {
         return (q.find("Func") != std::string::npos) && mem.find("[1,0]") != std::string::npos;
     }},
    {"the types of global variables are copied into the global scope with their names, "
     "so global look-ups find them without a current scope",
     [](const std::string& q, const std::string& mem, const std::string& od) {
         // rfind with position 0 tests for a prefix, so this also takes in every question asked
         // under the label "none", before any scope was set.
         const bool global = endsWith(q, " ::") || endsWith(q, " kind 1") ||
                             q.rfind("none ", 0) == 0 || q.find("FirstType") != std::string::npos;
         const bool byName = q.find("Name2Type") != std::string::npos ||
                             q.find("IsTypedef") != std::string::npos ||
                             q.find("FirstType") != std::string::npos;
         // Accepts an on-demand answer where memory found nothing, or one that begins with the
         // whole in-memory answer. With "A;B;" in memory, "A;B;C;" passes, while "A;C;B;" does
         // not.
         return global && byName && (mem == "null" || mem == "no" || od.rfind(mem, 0) == 0);
     }},
    {"a SetCurrentScope outside every unit keeps the unit the current-scope cache holds",
     [](const std::string& q, const std::string& mem, const std::string& od) {
         // Both sides must still report "unset"; what may differ is the rest of the text, such as
         // the file that stays current.
         return q == "SetCurrentScope outside" && mem.rfind("unset", 0) == 0 &&
                od.rfind("unset", 0) == 0;
     }},
};

void compare(const Answers& inMemory, const Answers& onDemand) {
    // Equal sizes, together with every in-memory question being found on demand, mean that both
    // sides answered exactly the same questions.
    ASSERT_EQ(inMemory.size(), onDemand.size());
    for (const auto& [query, answer] : inMemory) {
        SCOPED_TRACE(query);
        const auto other = onDemand.find(query);
        ASSERT_NE(other, onDemand.end());
        if (answer == other->second) continue;
        // The structured bindings are captured through references of their own, because not every
        // compiler lets a lambda capture them directly.
        const bool explained = std::any_of(std::begin(kDifferences), std::end(kDifferences),
                                           [&, &query = query, &answer = answer](const Difference& d) {
                                               return d.explains(query, answer, other->second);
                                           });
        EXPECT_TRUE(explained) << "in memory: " << answer << "\non demand: " << other->second;
    }
}

class OnDemandCompareTest : public ::testing::Test {
protected:
    // Each test has its own folder, which lives as long as the fixture and so outlasts the
    // on-demand database that is given its path.
    system::TemporaryFolder temp_{"qelvar_ondemand_"};
    DatabaseKind inMemory() const { return {false, ""}; }
    DatabaseKind onDemand() const { return {true, temp_.path().string()}; }
};

TEST_F(OnDemandCompareTest, TheCProgramGetsTheSameAnswersFromBothDatabases) {
    const auto program = fixtureProgram();
    // A missing compiler is a failure and not a skip, so a run in which nothing was compared
    // cannot look like a success.
    if (!program) FAIL() << "no 32-bit C compiler here";
    const Answers memory = askCProgram(*program, inMemory());
    // The databases are loaded one after the other, since the queries go to a single process-wide
    // interface. The first program has been unloaded by the time this one loads.
    const Answers demand = askCProgram(*program, onDemand());
    compare(memory, demand);
}

TEST_F(OnDemandCompareTest, TheClassProgramGetsTheSameAnswersFromBothDatabases) {
    const auto program = classFixtureProgram();
    if (!program) FAIL() << "no 32-bit C++ compiler here";
    const Answers memory = askClassProgram(*program, inMemory());
    // Compares copies of text alone, so neither database needs to be loaded any more when
    // compare() runs.
    const Answers demand = askClassProgram(*program, onDemand());
    compare(memory, demand);
}

}  // namespace
}  // namespace qel::test
