// The database that keeps the whole debugging information of the loaded
// program in memory: file scopes per unit, function scopes with their
// nested blocks, records by id, names in the scopes' name tables. The
// writers build it while a program loads; the readers answer from it until
// it is destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "core/cppdb/cppdb_shared.h"
#include "core/cppdb/id_aliases.h"
#include "core/cppdb/id_map.h"
#include "core/cppdb/result_list.h"
#include "core/cppdb/type_alias_sink.h"
#include "core/debuginfo/block_arena.h"
#include "core/debuginfo/cv_global_scope.h"
#include "core/symbols/string_arena.h"

class CCppDBInMemory : public CCppDBShared, public qel::core::cppdb::TypeAliasSink {
public:
    using CCppDBShared::Name2Vari;
    // Temporary types NewTempType may make over the database's life; the
    // evaluator asks for them on every cast, so they must not grow without end.
    static constexpr std::size_t kMaxTempTypes = 65536;

    CCppDBInMemory();
    CCppDBInMemory(const CCppDBInMemory&) = delete;
    CCppDBInMemory& operator=(const CCppDBInMemory&) = delete;
    ~CCppDBInMemory() override;

    bool IsEmpty() override;
    void SetTempDir(const char* folder) override;
    const char* GetTempDir() override;
    void SetProductName(const char* name) override;
    const char* GetProductName() override;
    const CVFunction* ID2Func(std::uint32_t id) override;
    const CVType* ID2Type(std::uint32_t id) override;
    const CVVariable* ID2Vari(std::uint32_t id) override;
    bool Addr2CompUnit(std::uint32_t address, std::uint32_t* unitId,
                       const char** unitName) override;
    bool Name2CompUnitID(const char* unitName, std::uint32_t* unitId) override;
    bool GetFirstCompUnit(std::uint32_t* unitId, const char** unitName) override;
    bool GetNextCompUnit(std::uint32_t* unitId, const char** unitName) override;
    bool GetFirstSrcName(std::uint32_t unitId, const char** sourceName) override;
    bool GetNextSrcName(const char** sourceName) override;
    bool GetFirstFunc(std::uint32_t unitId, std::uint32_t* functionId) override;
    bool GetNextFunc(std::uint32_t* functionId) override;
    const CVVariable* Name2Vari(const char* name, eScope scope) override;
    const CVVariable* FirstVari() override;
    const CVVariable* FirstVari(const char* scopeName) override;
    const CVVariable* FirstVari(eScope scope) override;
    const CVVariable* NextVari() override;
    const CVFunction* Name2Func(const char* name) override;
    const CVFunction* Name2Func(const char* name, std::uint32_t unitId) override;
    const CVFunction* Name2Func(const char* name, const CParameterList* parameters,
                                const char* scopeName) override;
    const CVFunction* Name2Func(const char* name, const char* scopeName) override;
    const CVFunction* Name2Func(const char* name, eScope scope) override;
    const CVFunction* Name2FuncNoParens(const char* name) override;
    const CVFunction* FirstFunc() override;
    const CVFunction* FirstFunc(const char* scopeName) override;
    const CVFunction* FirstFunc(eScope scope) override;
    const CVFunction* NextFunc() override;
    const CVFunction* Addr2Func(std::uint32_t address) override;
    const CVType* Name2Type(const char* name) override;
    const CVType* Name2Type(const char* name, const char* scopeName) override;
    const CVType* Name2Type(const char* name, eScope scope) override;
    const CVType* FirstType() override;
    const CVType* FirstType(const char* scopeName) override;
    const CVType* FirstType(eScope scope) override;
    const CVType* NextType() override;
    const CVType* NewTempType(const CTypeList* chain) override;
    const CVType* FindBaseType(const CVType* classType, const char* baseName) override;
    const CVInheritInfo* FindInheritInfo(const CVType* classType, const char* baseName) override;
    bool SetCurrentScope(std::uint32_t address) override;
    const CVLocalScope* GetCurrentScope() override;
    const CVFileScope* GetCurrentFileScope() override;
    const char* GetCurrentFileName() override;
    const CVFunction* GetCurrentFunc() override;
    const CVLocationList* GetCurrentFrameBase() override;
    bool GetOffsetFromPrevFBpos(std::int32_t* offset) override;
    CVLocalScope* AddSubScope(std::uint32_t low, std::uint32_t high) override;
    CVLocalScope* AddLocalScope(const char* name, std::uint32_t low, std::uint32_t high) override;
    CVLocalScope* AddSubLocalScope(const char* name, std::uint32_t low,
                                   std::uint32_t high) override;
    CVFileScope* AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                              std::uint32_t unitId) override;
    void EndScope(std::uint32_t endAddress) override;
    void EndScope() override;
    void EndAllScopes() override;
    bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id,
                     eScope scope) override;
    bool AddVariable(const char* name, CVVariable* variable, std::uint32_t id) override;
    bool AddMemberVariable(const char* name, CVVariable* variable, std::uint32_t id,
                           std::uint32_t classTypeId) override;
    bool AddFunction(const char* name, CVFunction* function, std::uint32_t id,
                     eScope scope) override;
    bool AddFunction(const char* name, CVFunction* function, std::uint32_t id) override;
    bool AddMemberFunction(const char* name, CVFunction* function, std::uint32_t id,
                           std::uint32_t classTypeId) override;
    bool AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) override;
    bool AddType(const char* name, CVType* type, std::uint32_t id) override;
    bool AddMemberType(const char* name, CVType* type, std::uint32_t id,
                       std::uint32_t classTypeId) override;
    bool AddSrcName(std::uint32_t unitId, const char* sourceName) override;
    bool AddSrcName(const char* sourceName) override;
    CVVariable* id2vari(std::uint32_t id) override;
    CVFunction* id2func(std::uint32_t id) override;
    CVType* id2type(std::uint32_t id) override;

    // A repeated type's ids answer with the first definition's records; only
    // the repeat's name is entered (in the innermost open scope).
    bool AliasType(const char* name, std::uint32_t id,
                   std::span<const qel::core::cppdb::IdRange> ranges) override;

    // How many temporary types NewTempType has made so far.
    std::size_t tempTypeCount() const { return tempTypeCount_; }

    // Bracket a load's reading: meanwhile the lists and name tables of the
    // records come from the database's block arena. When every record came
    // in such a load, releasing the database gives the arena back in one
    // step instead of destroying its scopes, variables and functions one by
    // one (their storage goes with the record pools anyway).
    void beginRecordLoad();
    void endRecordLoad();

private:
    enum class Kind { Type, Variable, Function };

    // The name table of a scope kind for a writer; null when that scope is
    // not open. Kind 4 and unknown kinds give null too: callers test first.
    CVScopeNameTable* writerTable(eScope scope);
    // The table the three-argument writers use: innermost open scope, else
    // the open unit, else the program.
    CVScopeNameTable* innermostTable();
    const char* copyName(const char* name);

    // Every writer notes whether it runs outside a bracketed load.
    void noteWrite();
    bool dropsAtOnce() const;

    void storeVariable(CVVariable* variable, std::uint32_t id);
    void storeType(CVType* type, std::uint32_t id);
    void storeFunction(CVFunction* function, std::uint32_t id);

    CVType* typeNamed(const char* name);  // Name2Type (name), writable
    CVType* classOfScope(const char* scopeName) override;

    bool gatherVariables(CVScopeNameTable* table);
    bool gatherFunctions(CVScopeNameTable* table, const char* name);
    bool gatherTypes(CVScopeNameTable* table);
    void gatherVariablesFromChain();
    void gatherFunctionsFromChain(const char* name);
    const CVVariable* variableIn(CVScopeNameTable* table, const char* name) const;
    const CVType* typeIn(CVScopeNameTable* table, const char* name) const;
    bool parametersMatch(const CVFunction& function, const CParameterList* wanted);
    std::size_t scopeIndexPosition(std::uint32_t address) const;
    bool chooseFunctionAt(std::uint32_t address);

    std::string tempDir_;
    std::string productName_;
    CVGlobalScope global_;
    std::map<std::uint32_t, CVFileScope*> unitScopes_;  // owned
    std::vector<CVLocalScope*> namedScopes_;             // owned, opening order
    std::vector<CVLocalScope*> scopeIndex_;              // sorted by low address
    // Ids of repeated types that answer with the records of their first
    // definition; the maps below consult it and own only their own records.
    qel::core::cppdb::IdAliases aliases_;
    // The highest type id that stands for another: temporary types take ids
    // above every type id, as they would with each repeat read in full.
    std::uint32_t lastAliasedType_ = 0;
    template <class Record>
    using RecordsById = qel::core::cppdb::AliasedIdMap<qel::core::cppdb::IdMap<Record>>;
    RecordsById<CVType> typesById_{aliases_};          // owned
    RecordsById<CVVariable> variablesById_{aliases_};  // owned
    RecordsById<CVFunction> functionsById_{aliases_};  // owned
    // Records a later definition replaced under their id. Pointers to them
    // may still be held by callers, classes and parameter lists, so they are
    // destroyed with the database, not at once.
    std::vector<CVType*> replacedTypes_;
    std::vector<CVVariable*> replacedVariables_;
    std::vector<CVFunction*> replacedFunctions_;
    qel::core::cppdb::ResultList<CVVariable> variableResults_;
    qel::core::cppdb::ResultList<CVFunction> functionResults_;
    qel::core::cppdb::ResultList<CVType> typeResults_;
    std::map<std::uint32_t, CVFileScope*>::const_iterator unitCursor_{};
    bool unitIterating_ = false;
    CVFileScope* listedUnit_ = nullptr;
    CVFileScope* currentFileScope_ = nullptr;
    CVLocalScope* currentLocalScope_ = nullptr;
    CVFunction* currentFunction_ = nullptr;
    std::uint32_t currentUnitId_ = 0;
    std::vector<CVLocalScope*> openScopes_;
    qel::core::CStringArena names_;
    std::size_t tempTypeCount_ = 0;
    std::unique_ptr<qel::core::debuginfo::BlockArena> arena_;
    std::optional<qel::core::debuginfo::BlockArena::Use> arenaInUse_;
    bool writtenOutsideArena_ = false;
};
