// The RefDebugInfo:: readers and the plain value exports: each forwards to
// the one database, or answers 0, false or null when there is none.
#include "core/api/cppdb.h"
#include "core/cppdb/debug_info_module.h"

using qel::core::cppdb::database;
using qel::core::cppdb::debugInfoModule;

namespace {
// Fetches the database once, so the pointer tested is the one used. The fallback is the
// value-initialized result type: false, 0 or null, depending on the callable. It runs the callable
// before returning, which is why the lambdas below can capture their arguments by reference.
template <class F>
auto ask(F f) -> decltype(f(*database())) {
    CCppDB* db = database();
    return db ? f(*db) : decltype(f(*db)){};
}
// Gives exactly 1 or 0 to callers that take an int for a truth value.
int asInt(bool value) { return value ? 1 : 0; }
}  // namespace

extern "C" {
// The direct way to tell a missing database from one that found nothing, since the forwarding
// calls give the same answer for both.
QEL_EXPORT CCppDB* GetCppDB() { return database(); }
// This and the next three read the module's own fields, so they do not depend on a database being
// there.
QEL_EXPORT std::int32_t GetFormatType() { return debugInfoModule().formatType; }
QEL_EXPORT std::int32_t GetCrossType() { return debugInfoModule().crossType; }
// Passed on as stored, not reduced to 0 or 1 as the asInt results are.
QEL_EXPORT std::int32_t HaveEntryPoint() { return debugInfoModule().haveEntryPoint; }
QEL_EXPORT std::uint32_t GetEntryPoint() { return debugInfoModule().entryPoint; }
QEL_EXPORT int IsTypedefFromNamespace(const char* name, const char* scopeName) {
    return asInt(ask([&](CCppDB& db) { return db.IsTypedefFromNamespace(name, scopeName); }));
}
QEL_EXPORT int IsTypedef(const char* name) {
    return asInt(ask([&](CCppDB& db) { return db.IsTypedef(name); }));
}
// With no database it returns false and leaves *offset unwritten, so test the result before using
// the offset.
QEL_EXPORT bool GetOffsetFromPrevFBpos(std::int32_t* offset) {
    return ask([&](CCppDB& db) { return db.GetOffsetFromPrevFBpos(offset); });
}
}

namespace RefDebugInfo {
// The leading :: is needed here and in the next three: without it the name would find this same
// function and call itself without end.
std::int32_t GetFormatType() { return ::GetFormatType(); }
std::int32_t GetCrossType() { return ::GetCrossType(); }
std::int32_t HaveEntryPoint() { return ::HaveEntryPoint(); }
std::uint32_t GetEntryPoint() { return ::GetEntryPoint(); }
std::int32_t IsOnDemand() { return debugInfoModule().onDemand; }
// Points into the module's own string without copying it, so the pointer is good only until that
// string changes or goes away. VqName works the same way.
const char* OnDemandTempDir() { return debugInfoModule().onDemandTempDir.c_str(); }
const char* VqName() { return debugInfoModule().productName.c_str(); }

// Without a database this answers 0, the same as for a database that is not empty; ask GetCppDB
// when the difference matters.
int IsEmpty() { return asInt(ask([](CCppDB& db) { return db.IsEmpty(); })); }
const CVFunction* ID2Func(std::uint32_t id) {
    return ask([&](CCppDB& db) { return db.ID2Func(id); });
}
// Callers must expect null: functionDisplayName, for one, then leaves out the class prefix.
const CVType* ID2Type(std::uint32_t id) {
    return ask([&](CCppDB& db) { return db.ID2Type(id); });
}
const CVVariable* ID2Vari(std::uint32_t id) {
    return ask([&](CCppDB& db) { return db.ID2Vari(id); });
}
// Without a database neither output is written. The same holds for the other calls here that
// return an int and fill in outputs.
int Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId, const char** unitName) {
    return asInt(ask([&](CCppDB& db) { return db.Addr2CompUnit(address, unitId, unitName); }));
}
int Name2CompUnitID(const char* unitName, std::uint32_t* unitId) {
    return asInt(ask([&](CCppDB& db) { return db.Name2CompUnitID(unitName, unitId); }));
}
int GetFirstCompUnit(std::uint32_t* unitId, const char** unitName) {
    return asInt(ask([&](CCppDB& db) { return db.GetFirstCompUnit(unitId, unitName); }));
}
int GetNextCompUnit(std::uint32_t* unitId, const char** unitName) {
    return asInt(ask([&](CCppDB& db) { return db.GetNextCompUnit(unitId, unitName); }));
}
int GetFirstSrcName(std::uint32_t unitId, const char** sourceName) {
    return asInt(ask([&](CCppDB& db) { return db.GetFirstSrcName(unitId, sourceName); }));
}
// Takes no unit id, so which unit's sources it continues with is not decided by the arguments;
// begin with GetFirstSrcName.
int GetNextSrcName(const char** sourceName) {
    return asInt(ask([&](CCppDB& db) { return db.GetNextSrcName(sourceName); }));
}
int GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId) {
    return asInt(ask([&](CCppDB& db) { return db.GetFirstFunc(unitId, functionId); }));
}
// As with source names, the unit is given only to the First call and not repeated here.
int GetNextFunc(std::uint32_t* functionId) {
    return asInt(ask([&](CCppDB& db) { return db.GetNextFunc(functionId); }));
}
const CVVariable* Name2Vari(const char* name) {
    return ask([&](CCppDB& db) { return db.Name2Vari(name); });
}
const CVVariable* Name2Vari(const char* name, const char* scopeName) {
    return ask([&](CCppDB& db) { return db.Name2Vari(name, scopeName); });
}
// SetLocationScope uses this overload with kScopeLocal to look up the stack adjustment, so the
// scope must have been chosen before.
const CVVariable* Name2Vari(const char* name, eScope scope) {
    return ask([&](CCppDB& db) { return db.Name2Vari(name, scope); });
}
const CVVariable* FirstVari() {
    return ask([](CCppDB& db) { return db.FirstVari(); });
}
const CVVariable* FirstVari(const char* scopeName) {
    return ask([&](CCppDB& db) { return db.FirstVari(scopeName); });
}
const CVVariable* FirstVari(eScope scope) {
    return ask([&](CCppDB& db) { return db.FirstVari(scope); });
}
// One Next call serves all three FirstVari overloads. It has no argument to say which walk it
// continues, so the caller holds no position of its own. Without a database it returns null, which
// also ends a loop that runs until null.
const CVVariable* NextVari() {
    return ask([](CCppDB& db) { return db.NextVari(); });
}
const CVFunction* Name2Func(const char* name) {
    return ask([&](CCppDB& db) { return db.Name2Func(name); });
}
// A literal 0 as second argument is ambiguous between this overload and the const char* one; pass
// a std::uint32_t variable for unit 0.
const CVFunction* Name2Func(const char* name, std::uint32_t unitId) {
    return ask([&](CCppDB& db) { return db.Name2Func(name, unitId); });
}
// The parameter list comes before the scope name, so adding a list to a call of the two-argument
// form means inserting it in the middle.
const CVFunction* Name2Func(const char* name, const CParameterList* parameters,
                            const char* scopeName) {
    return ask([&](CCppDB& db) { return db.Name2Func(name, parameters, scopeName); });
}
const CVFunction* Name2Func(const char* name, const char* scopeName) {
    return ask([&](CCppDB& db) { return db.Name2Func(name, scopeName); });
}
const CVFunction* Name2Func(const char* name, eScope scope) {
    return ask([&](CCppDB& db) { return db.Name2Func(name, scope); });
}
const CVFunction* Name2FuncNoParens(const char* name) {
    return ask([&](CCppDB& db) { return db.Name2FuncNoParens(name); });
}
const CVFunction* FirstFunc() {
    return ask([](CCppDB& db) { return db.FirstFunc(); });
}
const CVFunction* FirstFunc(const char* scopeName) {
    return ask([&](CCppDB& db) { return db.FirstFunc(scopeName); });
}
const CVFunction* FirstFunc(eScope scope) {
    return ask([&](CCppDB& db) { return db.FirstFunc(scope); });
}
// Serves all three FirstFunc overloads, again with nothing to tell their walks apart.
const CVFunction* NextFunc() {
    return ask([](CCppDB& db) { return db.NextFunc(); });
}
const CVFunction* Addr2Func(std::uint32_t address) {
    return ask([&](CCppDB& db) { return db.Addr2Func(address); });
}
const CVType* Name2Type(const char* name) {
    return ask([&](CCppDB& db) { return db.Name2Type(name); });
}
const CVType* Name2Type(const char* name, const char* scopeName) {
    return ask([&](CCppDB& db) { return db.Name2Type(name, scopeName); });
}
const CVType* Name2Type(const char* name, eScope scope) {
    return ask([&](CCppDB& db) { return db.Name2Type(name, scope); });
}
const CVType* FirstType() {
    return ask([](CCppDB& db) { return db.FirstType(); });
}
const CVType* FirstType(const char* scopeName) {
    return ask([&](CCppDB& db) { return db.FirstType(scopeName); });
}
const CVType* FirstType(eScope scope) {
    return ask([&](CCppDB& db) { return db.FirstType(scope); });
}
// The same arrangement as NextVari and NextFunc, for the three FirstType overloads.
const CVType* NextType() {
    return ask([](CCppDB& db) { return db.NextType(); });
}
// The chain is not looked at when there is no database; the result is then null.
const CVType* NewTempType(const CTypeList* chain) {
    return ask([&](CCppDB& db) { return db.NewTempType(chain); });
}
const CVVariable* Type2MemVari(const CVType* classType, const char* name) {
    return ask([&](CCppDB& db) { return db.Type2MemVari(classType, name); });
}
const CVType* FindBaseType(const CVType* classType, const char* baseName) {
    return ask([&](CCppDB& db) { return db.FindBaseType(classType, baseName); });
}
// Gives an id where FindBaseType gives the type itself, so its answer without a database is 0
// rather than null.
std::uint32_t FindBaseTypeID(const CVType* classType, const char* baseName) {
    return ask([&](CCppDB& db) { return db.FindBaseTypeID(classType, baseName); });
}
const CVInheritInfo* FindInheritInfo(const CVType* classType, const char* baseName) {
    return ask([&](CCppDB& db) { return db.FindInheritInfo(classType, baseName); });
}
// The false given without a database makes selectEvaluationScope stop before it changes the frame
// base or the recorded address.
bool SetCurrentScope(std::uint32_t address) {
    return ask([&](CCppDB& db) { return db.SetCurrentScope(address); });
}
// This and the other GetCurrent calls take no address, so what they refer to has to be set
// beforehand, through SetCurrentScope.
const CVLocalScope* GetCurrentScope() {
    return ask([](CCppDB& db) { return db.GetCurrentScope(); });
}
const CVFileScope* GetCurrentFileScope() {
    return ask([](CCppDB& db) { return db.GetCurrentFileScope(); });
}
// The answer without a database is null and not an empty text, so check it before handing it to
// string functions.
const char* GetCurrentFileName() {
    return ask([](CCppDB& db) { return db.GetCurrentFileName(); });
}
const CVFunction* GetCurrentFunc() {
    return ask([](CCppDB& db) { return db.GetCurrentFunc(); });
}
// A null from here makes computeFrameBase keep the base it was given.
const CVLocationList* GetCurrentFrameBase() {
    return ask([](CCppDB& db) { return db.GetCurrentFrameBase(); });
}
// Asks the database directly instead of going through the global export of the same name; both
// give the same answer, and *offset stays unwritten when there is no database.
bool GetOffsetFromPrevFBpos(std::int32_t* offset) {
    return ask([&](CCppDB& db) { return db.GetOffsetFromPrevFBpos(offset); });
}
}  // namespace RefDebugInfo
