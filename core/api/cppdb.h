// The debugging-information database as other deliverables see it: the
// abstract database CCppDB, whose operations the host and the target GUI
// library call through the object (so their order is part of the
// interface), and the exports that reach the one database of the core
// library: GetCppDB, the RefDebugInfo:: readers, the LoadDebugInfo:: writers
// with the module-wide values, Location2Addr and the Mangle:: name printer.
//
// Records, scopes and texts handed out belong to the database; callers never
// free them, and none outlives LoadDebugInfo::Clear.
#pragma once

#include <cstdint>
#include <vector>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/cv_function.h"
#include "core/debuginfo/cv_inherit_info.h"
#include "core/debuginfo/cv_location.h"
#include "core/debuginfo/cv_scopes.h"
#include "core/debuginfo/cv_type.h"
#include "core/debuginfo/cv_variable.h"
#include "platform/module/cpp_entry_point.h"
#include "platform/portable_types.h"

// Scope kind of the look-ups, iterations and writers. 4 is accepted by the
// writers only: the record is stored under its id and named in no table.
enum eScope : std::int32_t {
    // Numbering starts at 1, so a zero-filled eScope matches no enumerator and has to be set
    // before use. The fixed 32-bit underlying type settles how the value is passed between
    // libraries, and since the numbers are compiled into callers, renumbering needs every user of
    // this header rebuilt.
    kScopeGlobal = 1,
    kScopeFile = 2,
    kScopeLocal = 3,
    // A record added with this value can be fetched by id, as with ID2Type, but not by name or by
    // walking a scope. The compiler cannot reject it in a look-up or iteration, because those take
    // the same eScope type.
    kScopeNone = 4,
};

// The evaluator's parameter descriptors for choosing an overload, and its
// chain of type values for a temporary type.
using CParameterList = std::vector<CParameter>;
using CTypeList = std::vector<CType>;

// Calls on this class go through the virtual table, so a library holding the pointer needs no
// symbol for the single methods, but it does depend on each slot's position. Under the Itanium C++
// ABI, whose symbols the table at the end lists, slots follow declaration order: inserting,
// removing or swapping a method makes an already built caller reach the wrong function without any
// link error. New operations belong after id2type, where no existing slot moves.
class QEL_EXPORT CCppDB {
public:
    // This is the one member that is not pure, so it needs a definition in the core library, and
    // under the Itanium ABI that definition also decides where the virtual table is emitted. It
    // takes two slots there (complete and deleting destructor), so IsEmpty is at index 2,
    // SetTempDir at 3 and ID2Func at 7.
    virtual ~CCppDB();
    virtual bool IsEmpty() = 0;
    virtual void SetTempDir(const char* folder) = 0;
    virtual const char* GetTempDir() = 0;
    virtual void SetProductName(const char* name) = 0;
    virtual const char* GetProductName() = 0;
    // The three ID2 readers return const records. The writers' counterparts id2vari, id2func and
    // id2type differ from them in letter case and in giving a modifiable record. C++ cannot
    // overload on the result type alone, so the spelling is what selects one or the other.
    virtual const CVFunction* ID2Func(std::uint32_t id) = 0;
    virtual const CVType* ID2Type(std::uint32_t id) = 0;
    virtual const CVVariable* ID2Vari(std::uint32_t id) = 0;
    // The result tells whether a unit was found, while the id and the name come back through the
    // two pointers. The name is database text: copy it if it must outlive LoadDebugInfo::Clear.
    virtual bool Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId,
                               const char** unitName) = 0;
    virtual bool Name2CompUnitID(const char* unitName, std::uint32_t* unitId) = 0;
    // The Next call takes no cursor, only places for its results, so the position of the walk is
    // kept on the database's side. Start with the First call, and do not count on two unit walks
    // running side by side, since nothing in the calls tells them apart.
    virtual bool GetFirstCompUnit(std::uint32_t* unitId, const char** unitName) = 0;
    virtual bool GetNextCompUnit(std::uint32_t* unitId, const char** unitName) = 0;
    // The unit is named only here. GetNextSrcName has no unit argument and can only go on with the
    // walk already begun, so to change units start again with this call.
    virtual bool GetFirstSrcName(std::uint32_t unitId, const char** sourceName) = 0;
    virtual bool GetNextSrcName(const char** sourceName) = 0;
    // Walks the functions of one unit by id, and each id can be turned into a record with ID2Func.
    // It is separate from FirstFunc and NextFunc, which hand out records and choose by scope.
    virtual bool GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId) = 0;
    virtual bool GetNextFunc(std::uint32_t* functionId) = 0;
    virtual const CVVariable* Name2Vari(const char* name) = 0;
    virtual const CVVariable* Name2Vari(const char* name, const char* scopeName) = 0;
    // An int does not convert to eScope, so Name2Vari(name, 3) does not compile and the enumerator
    // must be written. A literal 0 does compile, but as a null scopeName for the overload above,
    // not as a scope kind.
    virtual const CVVariable* Name2Vari(const char* name, eScope scope) = 0;
    virtual const CVVariable* FirstVari() = 0;
    virtual const CVVariable* FirstVari(const char* scopeName) = 0;
    virtual const CVVariable* FirstVari(eScope scope) = 0;
    // One continuation serves all three FirstVari forms, so the chosen scope is remembered with
    // the position and need not be passed again. Code run inside the loop should not begin a
    // variable walk of its own; gather the records first if it has to.
    virtual const CVVariable* NextVari() = 0;
    virtual const CVFunction* Name2Func(const char* name) = 0;
    // A plain integer as second argument lands here: Name2Func(name, 3) asks for unit 3, while
    // Name2Func(name, kScopeLocal) takes the eScope overload, although that enumerator is also 3.
    // A literal 0 is ambiguous between this form and the scopeName one, so give a unit id the type
    // std::uint32_t.
    virtual const CVFunction* Name2Func(const char* name, std::uint32_t unitId) = 0;
    // The parameter list picks one among functions of the same name. It crosses the library
    // boundary as a std::vector, so caller and core must agree on the standard library and on the
    // layout of CParameter.
    virtual const CVFunction* Name2Func(const char* name, const CParameterList* parameters,
                                        const char* scopeName) = 0;
    virtual const CVFunction* Name2Func(const char* name, const char* scopeName) = 0;
    virtual const CVFunction* Name2Func(const char* name, eScope scope) = 0;
    // It takes the same single argument as the first Name2Func, so it could not be an overload and
    // needs a name of its own.
    virtual const CVFunction* Name2FuncNoParens(const char* name) = 0;
    virtual const CVFunction* FirstFunc() = 0;
    virtual const CVFunction* FirstFunc(const char* scopeName) = 0;
    virtual const CVFunction* FirstFunc(eScope scope) = 0;
    // Continues whichever FirstFunc form was called last; the rule against nested walks given for
    // NextVari holds here too.
    virtual const CVFunction* NextFunc() = 0;
    // Addresses are 32-bit target addresses throughout this interface. A pointer of a 64-bit host
    // process does not fit and must not be passed.
    virtual const CVFunction* Addr2Func(std::uint32_t address) = 0;
    virtual const CVType* Name2Type(const char* name) = 0;
    virtual const CVType* Name2Type(const char* name, const char* scopeName) = 0;
    virtual const CVType* Name2Type(const char* name, eScope scope) = 0;
    virtual const CVType* FirstType() = 0;
    virtual const CVType* FirstType(const char* scopeName) = 0;
    virtual const CVType* FirstType(eScope scope) = 0;
    virtual const CVType* NextType() = 0;
    virtual bool IsTypedefFromNamespace(const char* name, const char* scopeName) = 0;
    virtual bool IsTypedef(const char* name) = 0;
    // Despite the name, the caller does not own the result: like the other records handed out it
    // belongs to the database, so it must not be deleted and is gone after LoadDebugInfo::Clear.
    virtual const CVType* NewTempType(const CTypeList* chain) = 0;
    virtual const CVVariable* Type2MemVari(const CVType* classType, const char* name) = 0;
    // The base is looked for by name, starting from a class record. FindBaseTypeID and
    // FindInheritInfo take the same two arguments and differ in the form of the answer, a type id
    // or the inheritance record, which is why they cannot share one overloaded name.
    virtual const CVType* FindBaseType(const CVType* classType, const char* baseName) = 0;
    virtual std::uint32_t FindBaseTypeID(const CVType* classType, const char* baseName) = 0;
    virtual const CVInheritInfo* FindInheritInfo(const CVType* classType,
                                                 const char* baseName) = 0;
    // The GetCurrent calls below take no address, so they answer from state held in the database,
    // and this is the call that gives it an address. Set the scope anew when the target stops
    // elsewhere, and check the result before relying on the getters.
    virtual bool SetCurrentScope(std::uint32_t address) = 0;
    virtual const CVLocalScope* GetCurrentScope() = 0;
    virtual const CVFileScope* GetCurrentFileScope() = 0;
    virtual const char* GetCurrentFileName() = 0;
    virtual const CVFunction* GetCurrentFunc() = 0;
    virtual const CVLocationList* GetCurrentFrameBase() = 0;
    // The offset is signed and may take any value, negative or zero included, so success is
    // reported by the result alone. Test that before using *offset.
    virtual bool GetOffsetFromPrevFBpos(std::int32_t* offset) = 0;
    // The scope writers depend on order. EndScope is given no scope to close, so the database has
    // to keep track of the open ones itself, and a loader must pair each opening with its closing
    // in nesting order.
    virtual CVLocalScope* AddSubScope(std::uint32_t low, std::uint32_t high) = 0;
    virtual CVLocalScope* AddLocalScope(const char* name, std::uint32_t low,
                                        std::uint32_t high) = 0;
    virtual CVLocalScope* AddSubLocalScope(const char* name, std::uint32_t low,
                                           std::uint32_t high) = 0;
    // The last three arguments share one type, so swapping a unit id with an address compiles
    // silently. Check their order at each call: low, high, unitId.
    virtual CVFileScope* AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                                      std::uint32_t unitId) = 0;
    // Takes the end address at closing time, as a second place to give one besides the high value
    // passed when the scope was opened. The overload without an argument passes none.
    virtual void EndScope(std::uint32_t endAddress) = 0;
    virtual void EndScope() = 0;
    virtual void EndAllScopes() = 0;
    virtual bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id,
                             eScope scope) = 0;
    // Without an eScope the caller leaves the placing of the record to the database, so unlike the
    // form above the outcome can depend on the calls made before.
    virtual bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id) = 0;
    // The last argument is the id of the owning class, not a scope. An eScope converts to an
    // unsigned integer by itself, so passing kScopeLocal here compiles and means class type id 3.
    // The same trap exists in AddMemberFunction and AddMemberType.
    virtual bool AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                   std::uint32_t classTypeId) = 0;
    virtual bool AddFunction(const char* name, CVFunction* function, std::uint32_t id,
                             eScope scope) = 0;
    virtual bool AddFunction(const char* name, CVFunction* function, std::uint32_t id) = 0;
    virtual bool AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                                   std::uint32_t classTypeId) = 0;
    virtual bool AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) = 0;
    virtual bool AddType(const char* name, CVType* type, std::uint32_t id) = 0;
    virtual bool AddMemberType(const char* name, CVType* type, std::uint32_t id,
                               std::uint32_t classTypeId) = 0;
    virtual bool AddSrcName(std::uint32_t unitId, const char* sourceName) = 0;
    // Names no unit, so the database must supply it from its own state; use the two-argument form
    // when the unit is known.
    virtual bool AddSrcName(const char* sourceName) = 0;
    // These three give modifiable records, for a loader that completes an entry after adding it.
    // Readers should stay with the const ID2 forms.
    virtual CVVariable* id2vari(std::uint32_t id) = 0;
    virtual CVFunction* id2func(std::uint32_t id) = 0;
    virtual CVType* id2type(std::uint32_t id) = 0;
};

extern "C" {
// The one database; null before the first LoadDebugInfo::Init and after
// LoadDebugInfo::Clear.
QEL_EXPORT CCppDB* GetCppDB();
// Functions in this block have C linkage and are found under their plain names, so they have no
// row in the symbol table at the end. A plain name carries no parameter or result types, so a
// library binding one by hand gets no warning when its declaration differs.
QEL_EXPORT std::int32_t GetFormatType();
QEL_EXPORT std::int32_t GetCrossType();
// Ask this before GetEntryPoint: every 32-bit value, 0 included, can be an address, so the address
// alone cannot say that none was set.
QEL_EXPORT std::int32_t HaveEntryPoint();
QEL_EXPORT std::uint32_t GetEntryPoint();
QEL_EXPORT void SetEntryPoint(std::uint32_t address);
// This and IsTypedef return int, while the CCppDB methods of the same names return bool.
// RefDebugInfo has no counterpart of either, so they are reached here or through the object.
QEL_EXPORT int IsTypedefFromNamespace(const char* name, const char* scopeName);
QEL_EXPORT int IsTypedef(const char* name);
// Returns a C++ bool, unlike the int results above. A pointer bound by name must be declared with
// bool as well, because on common ABIs the rest of the result register need not be cleared and an
// int reading could see non-zero for false.
QEL_EXPORT bool GetOffsetFromPrevFBpos(std::int32_t* offset);
// Evaluates a location list against the stopped target. True with
// *isRegister 1: *result is a register number; with 0: the computed value,
// normally a target address. False (nothing written) for a null list or a
// failed evaluation.
QEL_EXPORT bool Location2Addr(const CVLocationList* steps, std::uint32_t* result,
                              int* isRegister);
}

namespace RefDebugInfo {
// This has the same signature as the C function of that name but is a separate symbol. With "using
// namespace RefDebugInfo" at global level an unqualified call becomes ambiguous between the two,
// so qualify it.
QEL_EXPORT std::int32_t GetFormatType();
QEL_EXPORT std::int32_t GetCrossType();
QEL_EXPORT std::int32_t HaveEntryPoint();
QEL_EXPORT std::uint32_t GetEntryPoint();
// The reader without an argument and LoadDebugInfo's writer with one share a name; the namespace
// and the argument tell them apart. OnDemandTempDir and VqName are paired in the same way.
QEL_EXPORT std::int32_t IsOnDemand();
QEL_EXPORT const char* OnDemandTempDir();
QEL_EXPORT const char* VqName();
// From here to GetNextFunc the yes-or-no results are int where the class has bool. The result type
// of an ordinary function is not part of its mangled symbol, so changing it would still bind and
// mislead libraries already built.
QEL_EXPORT int IsEmpty();
// The symbol is _ZN12RefDebugInfo7ID2FuncEj: 12 and 7 are the lengths of the two names, and j
// stands for unsigned int. Changing a name or a parameter type therefore changes the symbol, and
// its row in the table below must change too.
QEL_EXPORT const CVFunction* ID2Func(std::uint32_t id);
QEL_EXPORT const CVType* ID2Type(std::uint32_t id);
QEL_EXPORT const CVVariable* ID2Vari(std::uint32_t id);
QEL_EXPORT int Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId, const char** unitName);
QEL_EXPORT int Name2CompUnitID(const char* unitName, std::uint32_t* unitId);
QEL_EXPORT int GetFirstCompUnit(std::uint32_t* unitId, const char** unitName);
QEL_EXPORT int GetNextCompUnit(std::uint32_t* unitId, const char** unitName);
QEL_EXPORT int GetFirstSrcName(std::uint32_t unitId, const char** sourceName);
QEL_EXPORT int GetNextSrcName(const char** sourceName);
QEL_EXPORT int GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId);
QEL_EXPORT int GetNextFunc(std::uint32_t* functionId);
QEL_EXPORT const CVVariable* Name2Vari(const char* name);
QEL_EXPORT const CVVariable* Name2Vari(const char* name, const char* scopeName);
// The enum's name is part of this symbol (6eScope), so renaming eScope breaks every export that
// takes one, even with its values unchanged.
QEL_EXPORT const CVVariable* Name2Vari(const char* name, eScope scope);
QEL_EXPORT const CVVariable* FirstVari();
QEL_EXPORT const CVVariable* FirstVari(const char* scopeName);
QEL_EXPORT const CVVariable* FirstVari(eScope scope);
QEL_EXPORT const CVVariable* NextVari();
QEL_EXPORT const CVFunction* Name2Func(const char* name);
QEL_EXPORT const CVFunction* Name2Func(const char* name, std::uint32_t unitId);
// The symbol spells out std::vector and its allocator. A standard library that puts vector in an
// inline namespace, as libc++ does, yields another symbol, and the row in the table would no
// longer match.
QEL_EXPORT const CVFunction* Name2Func(const char* name, const CParameterList* parameters,
                                       const char* scopeName);
QEL_EXPORT const CVFunction* Name2Func(const char* name, const char* scopeName);
QEL_EXPORT const CVFunction* Name2Func(const char* name, eScope scope);
QEL_EXPORT const CVFunction* Name2FuncNoParens(const char* name);
QEL_EXPORT const CVFunction* FirstFunc();
QEL_EXPORT const CVFunction* FirstFunc(const char* scopeName);
QEL_EXPORT const CVFunction* FirstFunc(eScope scope);
QEL_EXPORT const CVFunction* NextFunc();
QEL_EXPORT const CVFunction* Addr2Func(std::uint32_t address);
QEL_EXPORT const CVType* Name2Type(const char* name);
QEL_EXPORT const CVType* Name2Type(const char* name, const char* scopeName);
QEL_EXPORT const CVType* Name2Type(const char* name, eScope scope);
QEL_EXPORT const CVType* FirstType();
QEL_EXPORT const CVType* FirstType(const char* scopeName);
QEL_EXPORT const CVType* FirstType(eScope scope);
QEL_EXPORT const CVType* NextType();
QEL_EXPORT const CVType* NewTempType(const CTypeList* chain);
QEL_EXPORT const CVVariable* Type2MemVari(const CVType* classType, const char* name);
QEL_EXPORT const CVType* FindBaseType(const CVType* classType, const char* baseName);
QEL_EXPORT std::uint32_t FindBaseTypeID(const CVType* classType, const char* baseName);
QEL_EXPORT const CVInheritInfo* FindInheritInfo(const CVType* classType, const char* baseName);
// Returns bool, as does GetOffsetFromPrevFBpos below, unlike the int results earlier in this
// namespace; a pointer bound by symbol has to follow the difference.
QEL_EXPORT bool SetCurrentScope(std::uint32_t address);
QEL_EXPORT const CVLocalScope* GetCurrentScope();
QEL_EXPORT const CVFileScope* GetCurrentFileScope();
QEL_EXPORT const char* GetCurrentFileName();
QEL_EXPORT const CVFunction* GetCurrentFunc();
QEL_EXPORT const CVLocationList* GetCurrentFrameBase();
QEL_EXPORT bool GetOffsetFromPrevFBpos(std::int32_t* offset);
}  // namespace RefDebugInfo

namespace LoadDebugInfo {
// Can be set here or through the C function SetEntryPoint. The format and cross type have their
// setters in this namespace only.
QEL_EXPORT void SetEntryPoint(std::uint32_t address);
QEL_EXPORT void SetFormatType(std::int32_t code);
QEL_EXPORT void SetCrossType(std::int32_t code);
QEL_EXPORT void IsOnDemand(std::int32_t flag);
QEL_EXPORT void OnDemandTempDir(const char* folder);
QEL_EXPORT void VqName(const char* name);
// Call this before adding scopes or records, since until then there is no database to hold them
// and GetCppDB gives null.
QEL_EXPORT void Init();
// Drop every record, scope, text and CCppDB pointer obtained earlier before calling this. After a
// later Init ask GetCppDB again instead of using a kept pointer.
QEL_EXPORT void Clear();
// From here the writers repeat the CCppDB methods with the same arguments, so the rules on nesting
// order and on look-alike integer arguments given there hold here as well. A change to a signature
// has to be made in the class, here and in the symbol table together.
QEL_EXPORT CVLocalScope* AddSubScope(std::uint32_t low, std::uint32_t high);
QEL_EXPORT CVLocalScope* AddLocalScope(const char* name, std::uint32_t low, std::uint32_t high);
QEL_EXPORT CVLocalScope* AddSubLocalScope(const char* name, std::uint32_t low,
                                          std::uint32_t high);
QEL_EXPORT CVFileScope* AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                                     std::uint32_t unitId);
QEL_EXPORT void EndScope(std::uint32_t endAddress);
QEL_EXPORT void EndScope();
QEL_EXPORT void EndAllScopes();
QEL_EXPORT bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id,
                            eScope scope);
QEL_EXPORT bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id);
QEL_EXPORT bool AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                                  std::uint32_t classTypeId);
QEL_EXPORT bool AddFunction(const char* name, CVFunction* function, std::uint32_t id,
                            eScope scope);
QEL_EXPORT bool AddFunction(const char* name, CVFunction* function, std::uint32_t id);
QEL_EXPORT bool AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                                  std::uint32_t classTypeId);
QEL_EXPORT bool AddType(const char* name, CVType* type, std::uint32_t id, eScope scope);
QEL_EXPORT bool AddType(const char* name, CVType* type, std::uint32_t id);
QEL_EXPORT bool AddMemberType(const char* name, CVType* type, std::uint32_t id,
                              std::uint32_t classTypeId);
QEL_EXPORT bool AddSrcName(std::uint32_t unitId, const char* sourceName);
QEL_EXPORT bool AddSrcName(const char* sourceName);
// Differs from RefDebugInfo::ID2Vari in letter case and in the missing const. Symbols are
// case-sensitive, so a library binding by name has to copy the spelling exactly.
QEL_EXPORT CVVariable* id2vari(std::uint32_t id);
QEL_EXPORT CVFunction* id2func(std::uint32_t id);
QEL_EXPORT CVType* id2type(std::uint32_t id);
}  // namespace LoadDebugInfo

namespace Mangle {
// "Class::name" for a member function, the name alone otherwise; the text
// stays valid until the next call.
QEL_EXPORT const char* demangle(const CVFunction* function);
// "operator " and the operator's text; null for a code outside 101-149.
QEL_EXPORT const char* OperatorName(std::int32_t code);
// "operator " and the target type of a conversion.
QEL_EXPORT const char* ConversionOperatorName(const CParameter* target);
}  // namespace Mangle

// The mangled symbols of the exports that keep their C++ names, for the
// libraries that bind them by name (one row per export, in the order above).
inline constexpr qel::module::CppEntryPoint kCppDbEntryPoints[] = {
    {"RefDebugInfo::GetFormatType()",
     "_ZN12RefDebugInfo13GetFormatTypeEv"},
    {"RefDebugInfo::GetCrossType()",
     "_ZN12RefDebugInfo12GetCrossTypeEv"},
    {"RefDebugInfo::HaveEntryPoint()",
     "_ZN12RefDebugInfo14HaveEntryPointEv"},
    {"RefDebugInfo::GetEntryPoint()",
     "_ZN12RefDebugInfo13GetEntryPointEv"},
    {"RefDebugInfo::IsOnDemand()",
     "_ZN12RefDebugInfo10IsOnDemandEv"},
    {"RefDebugInfo::OnDemandTempDir()",
     "_ZN12RefDebugInfo15OnDemandTempDirEv"},
    {"RefDebugInfo::VqName()",
     "_ZN12RefDebugInfo6VqNameEv"},
    {"RefDebugInfo::IsEmpty()",
     "_ZN12RefDebugInfo7IsEmptyEv"},
    {"RefDebugInfo::ID2Func(unsigned int)",
     "_ZN12RefDebugInfo7ID2FuncEj"},
    {"RefDebugInfo::ID2Type(unsigned int)",
     "_ZN12RefDebugInfo7ID2TypeEj"},
    {"RefDebugInfo::ID2Vari(unsigned int)",
     "_ZN12RefDebugInfo7ID2VariEj"},
    {"RefDebugInfo::Addr2CompUnit(unsigned int, unsigned int*, char const**)",
     "_ZN12RefDebugInfo13Addr2CompUnitEjPjPPKc"},
    {"RefDebugInfo::Name2CompUnitID(char const*, unsigned int*)",
     "_ZN12RefDebugInfo15Name2CompUnitIDEPKcPj"},
    {"RefDebugInfo::GetFirstCompUnit(unsigned int*, char const**)",
     "_ZN12RefDebugInfo16GetFirstCompUnitEPjPPKc"},
    {"RefDebugInfo::GetNextCompUnit(unsigned int*, char const**)",
     "_ZN12RefDebugInfo15GetNextCompUnitEPjPPKc"},
    {"RefDebugInfo::GetFirstSrcName(unsigned int, char const**)",
     "_ZN12RefDebugInfo15GetFirstSrcNameEjPPKc"},
    {"RefDebugInfo::GetNextSrcName(char const**)",
     "_ZN12RefDebugInfo14GetNextSrcNameEPPKc"},
    {"RefDebugInfo::GetFirstFunc(unsigned int, unsigned int*)",
     "_ZN12RefDebugInfo12GetFirstFuncEjPj"},
    {"RefDebugInfo::GetNextFunc(unsigned int*)",
     "_ZN12RefDebugInfo11GetNextFuncEPj"},
    {"RefDebugInfo::Name2Vari(char const*)",
     "_ZN12RefDebugInfo9Name2VariEPKc"},
    {"RefDebugInfo::Name2Vari(char const*, char const*)",
     "_ZN12RefDebugInfo9Name2VariEPKcS1_"},
    {"RefDebugInfo::Name2Vari(char const*, eScope)",
     "_ZN12RefDebugInfo9Name2VariEPKc6eScope"},
    {"RefDebugInfo::FirstVari()",
     "_ZN12RefDebugInfo9FirstVariEv"},
    {"RefDebugInfo::FirstVari(char const*)",
     "_ZN12RefDebugInfo9FirstVariEPKc"},
    {"RefDebugInfo::FirstVari(eScope)",
     "_ZN12RefDebugInfo9FirstVariE6eScope"},
    {"RefDebugInfo::NextVari()",
     "_ZN12RefDebugInfo8NextVariEv"},
    {"RefDebugInfo::Name2Func(char const*)",
     "_ZN12RefDebugInfo9Name2FuncEPKc"},
    {"RefDebugInfo::Name2Func(char const*, char const*)",
     "_ZN12RefDebugInfo9Name2FuncEPKcS1_"},
    {"RefDebugInfo::Name2Func(char const*, eScope)",
     "_ZN12RefDebugInfo9Name2FuncEPKc6eScope"},
    {"RefDebugInfo::Name2Func(char const*, std::vector<CParameter, std::allocator<CParameter> > const*, char const*)",
     "_ZN12RefDebugInfo9Name2FuncEPKcPKSt6vectorI10CParameterSaIS3_EES1_"},
    {"RefDebugInfo::Name2Func(char const*, unsigned int)",
     "_ZN12RefDebugInfo9Name2FuncEPKcj"},
    {"RefDebugInfo::Name2FuncNoParens(char const*)",
     "_ZN12RefDebugInfo17Name2FuncNoParensEPKc"},
    {"RefDebugInfo::FirstFunc()",
     "_ZN12RefDebugInfo9FirstFuncEv"},
    {"RefDebugInfo::FirstFunc(char const*)",
     "_ZN12RefDebugInfo9FirstFuncEPKc"},
    {"RefDebugInfo::FirstFunc(eScope)",
     "_ZN12RefDebugInfo9FirstFuncE6eScope"},
    {"RefDebugInfo::NextFunc()",
     "_ZN12RefDebugInfo8NextFuncEv"},
    {"RefDebugInfo::Addr2Func(unsigned int)",
     "_ZN12RefDebugInfo9Addr2FuncEj"},
    {"RefDebugInfo::Name2Type(char const*)",
     "_ZN12RefDebugInfo9Name2TypeEPKc"},
    {"RefDebugInfo::Name2Type(char const*, char const*)",
     "_ZN12RefDebugInfo9Name2TypeEPKcS1_"},
    {"RefDebugInfo::Name2Type(char const*, eScope)",
     "_ZN12RefDebugInfo9Name2TypeEPKc6eScope"},
    {"RefDebugInfo::FirstType()",
     "_ZN12RefDebugInfo9FirstTypeEv"},
    {"RefDebugInfo::FirstType(char const*)",
     "_ZN12RefDebugInfo9FirstTypeEPKc"},
    {"RefDebugInfo::FirstType(eScope)",
     "_ZN12RefDebugInfo9FirstTypeE6eScope"},
    {"RefDebugInfo::NextType()",
     "_ZN12RefDebugInfo8NextTypeEv"},
    {"RefDebugInfo::NewTempType(std::vector<CType, std::allocator<CType> > const*)",
     "_ZN12RefDebugInfo11NewTempTypeEPKSt6vectorI5CTypeSaIS1_EE"},
    {"RefDebugInfo::Type2MemVari(CVType const*, char const*)",
     "_ZN12RefDebugInfo12Type2MemVariEPK6CVTypePKc"},
    {"RefDebugInfo::FindBaseType(CVType const*, char const*)",
     "_ZN12RefDebugInfo12FindBaseTypeEPK6CVTypePKc"},
    {"RefDebugInfo::FindBaseTypeID(CVType const*, char const*)",
     "_ZN12RefDebugInfo14FindBaseTypeIDEPK6CVTypePKc"},
    {"RefDebugInfo::FindInheritInfo(CVType const*, char const*)",
     "_ZN12RefDebugInfo15FindInheritInfoEPK6CVTypePKc"},
    {"RefDebugInfo::SetCurrentScope(unsigned int)",
     "_ZN12RefDebugInfo15SetCurrentScopeEj"},
    {"RefDebugInfo::GetCurrentScope()",
     "_ZN12RefDebugInfo15GetCurrentScopeEv"},
    {"RefDebugInfo::GetCurrentFileScope()",
     "_ZN12RefDebugInfo19GetCurrentFileScopeEv"},
    {"RefDebugInfo::GetCurrentFileName()",
     "_ZN12RefDebugInfo18GetCurrentFileNameEv"},
    {"RefDebugInfo::GetCurrentFunc()",
     "_ZN12RefDebugInfo14GetCurrentFuncEv"},
    {"RefDebugInfo::GetCurrentFrameBase()",
     "_ZN12RefDebugInfo19GetCurrentFrameBaseEv"},
    {"RefDebugInfo::GetOffsetFromPrevFBpos(int*)",
     "_ZN12RefDebugInfo22GetOffsetFromPrevFBposEPi"},
    {"LoadDebugInfo::SetEntryPoint(unsigned int)",
     "_ZN13LoadDebugInfo13SetEntryPointEj"},
    {"LoadDebugInfo::SetFormatType(int)",
     "_ZN13LoadDebugInfo13SetFormatTypeEi"},
    {"LoadDebugInfo::SetCrossType(int)",
     "_ZN13LoadDebugInfo12SetCrossTypeEi"},
    {"LoadDebugInfo::IsOnDemand(int)",
     "_ZN13LoadDebugInfo10IsOnDemandEi"},
    {"LoadDebugInfo::OnDemandTempDir(char const*)",
     "_ZN13LoadDebugInfo15OnDemandTempDirEPKc"},
    {"LoadDebugInfo::VqName(char const*)",
     "_ZN13LoadDebugInfo6VqNameEPKc"},
    {"LoadDebugInfo::Init()",
     "_ZN13LoadDebugInfo4InitEv"},
    {"LoadDebugInfo::Clear()",
     "_ZN13LoadDebugInfo5ClearEv"},
    {"LoadDebugInfo::AddSubScope(unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo11AddSubScopeEjj"},
    {"LoadDebugInfo::AddLocalScope(char const*, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo13AddLocalScopeEPKcjj"},
    {"LoadDebugInfo::AddSubLocalScope(char const*, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo16AddSubLocalScopeEPKcjj"},
    {"LoadDebugInfo::AddFileScope(char const*, unsigned int, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo12AddFileScopeEPKcjjj"},
    {"LoadDebugInfo::EndScope()",
     "_ZN13LoadDebugInfo8EndScopeEv"},
    {"LoadDebugInfo::EndScope(unsigned int)",
     "_ZN13LoadDebugInfo8EndScopeEj"},
    {"LoadDebugInfo::EndAllScopes()",
     "_ZN13LoadDebugInfo12EndAllScopesEv"},
    {"LoadDebugInfo::AddVariable(char const*, CVVariable*, unsigned int)",
     "_ZN13LoadDebugInfo11AddVariableEPKcP10CVVariablej"},
    {"LoadDebugInfo::AddVariable(char const*, CVVariable*, unsigned int, eScope)",
     "_ZN13LoadDebugInfo11AddVariableEPKcP10CVVariablej6eScope"},
    {"LoadDebugInfo::AddMemberVariable(char const*, CVVariable*, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo17AddMemberVariableEPKcP10CVVariablejj"},
    {"LoadDebugInfo::AddFunction(char const*, CVFunction*, unsigned int)",
     "_ZN13LoadDebugInfo11AddFunctionEPKcP10CVFunctionj"},
    {"LoadDebugInfo::AddFunction(char const*, CVFunction*, unsigned int, eScope)",
     "_ZN13LoadDebugInfo11AddFunctionEPKcP10CVFunctionj6eScope"},
    {"LoadDebugInfo::AddMemberFunction(char const*, CVFunction*, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo17AddMemberFunctionEPKcP10CVFunctionjj"},
    {"LoadDebugInfo::AddType(char const*, CVType*, unsigned int)",
     "_ZN13LoadDebugInfo7AddTypeEPKcP6CVTypej"},
    {"LoadDebugInfo::AddType(char const*, CVType*, unsigned int, eScope)",
     "_ZN13LoadDebugInfo7AddTypeEPKcP6CVTypej6eScope"},
    {"LoadDebugInfo::AddMemberType(char const*, CVType*, unsigned int, unsigned int)",
     "_ZN13LoadDebugInfo13AddMemberTypeEPKcP6CVTypejj"},
    {"LoadDebugInfo::AddSrcName(char const*)",
     "_ZN13LoadDebugInfo10AddSrcNameEPKc"},
    {"LoadDebugInfo::AddSrcName(unsigned int, char const*)",
     "_ZN13LoadDebugInfo10AddSrcNameEjPKc"},
    {"LoadDebugInfo::id2vari(unsigned int)",
     "_ZN13LoadDebugInfo7id2variEj"},
    {"LoadDebugInfo::id2func(unsigned int)",
     "_ZN13LoadDebugInfo7id2funcEj"},
    {"LoadDebugInfo::id2type(unsigned int)",
     "_ZN13LoadDebugInfo7id2typeEj"},
    {"Mangle::demangle(CVFunction const*)",
     "_ZN6Mangle8demangleEPK10CVFunction"},
    {"Mangle::OperatorName(int)",
     "_ZN6Mangle12OperatorNameEi"},
    {"Mangle::ConversionOperatorName(CParameter const*)",
     "_ZN6Mangle22ConversionOperatorNameEPK10CParameter"},
};
