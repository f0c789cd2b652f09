// The database that keeps the records of one compilation unit in memory only
// while the readers build it. A finished unit is written to a unit file of
// its own and dropped; what stays is small: unit and source names, the
// address ranges of the units' top-level scopes, the functions by name and
// by id, and the global scope with copies of the global variables and the
// types they use. A query reads the unit it needs back whole into one of six
// unit caches, one per family of queries, and answers from that image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/api/cppdb.h"
#include "core/cppdb/cppdb_shared.h"
#include "core/cppdb/cv_ondemand_file_scope.h"
#include "core/cppdb/cv_scope_range.h"
#include "core/cppdb/function_index.h"
#include "core/cppdb/id_aliases.h"
#include "core/cppdb/seen_ids.h"
#include "core/cppdb/shared_definitions.h"
#include "core/cppdb/type_alias_sink.h"
#include "core/cppdb/unit_cache.h"
#include "core/cppdb/unit_store.h"
#include "core/debuginfo/cv_global_scope.h"
#include "core/debuginfo/name_map.h"
#include "core/debuginfo/unit_writer.h"
#include "core/symbols/string_arena.h"

class CCppDBOnDemand : public CCppDBShared, public qel::core::cppdb::TypeAliasSink {
public:
    using CCppDBShared::Name2Vari;
    // Temporary types NewTempType may make over the database's life, as in
    // the in-memory database.
    static constexpr std::size_t kMaxTempTypes = 65536;

    // Makes the database's unit folder; storageFailure() tells when that
    // failed (the database then holds no unit).
    CCppDBOnDemand(const char* tempDir, const char* productName);
    CCppDBOnDemand(const CCppDBOnDemand&) = delete;
    CCppDBOnDemand& operator=(const CCppDBOnDemand&) = delete;
    ~CCppDBOnDemand() override;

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

    // A repeated type's ids answer with the first definition's records, read
    // back from its unit's file and kept resident.
    bool AliasType(const char* name, std::uint32_t id,
                   std::span<const qel::core::cppdb::IdRange> ranges) override;

    // Why the unit folder could not be made or a unit file not be written
    // (path and reason), once the unit files handed to the store's writer
    // are written; empty while all is well.
    std::string storageFailure() const { return store_.failure(); }
    const qel::core::cppdb::UnitStore& store() const { return store_; }
    std::size_t tempTypeCount() const { return tempTypeCount_; }

private:
    using Candidates = std::multimap<std::uint32_t, std::uint32_t>;
    using UnitCache = qel::core::cppdb::UnitCache;

    // ---- construction and saving ----
    bool SaveUnit();
    void CopyGlobals();
    void CopyTypeToGlobal(std::uint32_t id);
    bool KeepSavedUnitTypes(std::uint32_t typeId);
    CVType* sharedType(std::uint32_t id) const;
    CVVariable* sharedMember(std::uint32_t id) const;
    void ReleaseUnitMemory();
    void ReleaseResidentMemory();
    void BuildRangeIndex();
    const char* entityName(const char* name);
    const char* indexName(const char* name);
    CVScopeNameTable* writerTable(eScope scope);
    bool makeResidentVariable(CVVariable* variable, std::uint32_t id, const char* name);
    bool makeResidentType(CVType* type, std::uint32_t id, const char* name);
    bool isResident(std::uint32_t typeId);
    void dropBuildingUnit();

    // ---- loading units ----
    CVOnDemandFileScope* load(UnitCache& cache, std::uint32_t unitId);
    std::size_t rangePosition(std::uint32_t address) const;
    const CVScopeRange* rangeFor(std::uint32_t address, bool acceptGap) const;

    // ---- builders ----
    bool CollectVariables(CVScopeNameTable* table);
    bool CollectTypes(CVScopeNameTable* table);
    void CollectGlobalVariables();
    void CollectFileVariables();
    void CollectLocalVariables();
    void CollectGlobalTypes();
    void CollectFileTypes();
    void CollectExternalFunctions();
    void CollectFileFunctions();
    void CollectLocalFunctions();
    void CollectGlobalFunctionsNamed(const char* name);
    void CollectFileFunctionsNamed(const char* name);
    void CollectLocalFunctionsNamed(const char* name);
    void addCandidates(CVScopeNameTable* table, const char* name);

    // ---- walks ----
    const CVVariable* startVariables();
    const CVType* startTypes();
    const CVFunction* walkCandidates(Candidates::iterator from);
    const CVFunction* startCandidates();
    CVType* classOfScope(const char* scopeName) override;

    CVOnDemandFileScope* currentUnit() const { return scopeCache_.unit(); }
    CVLocalScope* currentLocal() const { return scopeCache_.localScope; }

    qel::core::CStringArena entityStrings_;
    qel::core::CStringArena indexStrings_;
    std::string tempDir_;
    std::string productName_;
    CVGlobalScope global_;
    qel::core::cppdb::UnitStore store_;
    // The buffer each unit is written into; its room comes back from the
    // store once the unit before is written.
    UnitWriter unitBytes_;
    std::map<std::uint32_t, CVOnDemandFileScope*> unitScopes_;  // null once saved
    std::deque<CVScopeRange> unitRanges_;  // stable addresses for the index
    std::vector<CVScopeRange*> unitRangeIndex_;
    std::vector<std::uint32_t> variableIteration_;
    std::size_t variableCursor_ = 0;
    std::vector<std::uint32_t> typeIteration_;
    std::size_t typeCursor_ = 0;
    UnitCache rangeCache_;
    UnitCache functionCache_;
    UnitCache functionIdCache_;
    UnitCache variableIdCache_;
    UnitCache typeIdCache_;
    UnitCache scopeCache_;
    CVOnDemandFileScope* building_ = nullptr;
    CVLocalScope* innermost_ = nullptr;
    std::uint32_t buildingId_ = 0;
    std::vector<CVLocalScope*> openScopes_;
    std::map<std::uint32_t, std::vector<const char*>> unitSourceNames_;
    std::vector<const char*>* sourceList_ = nullptr;
    std::size_t sourceCursor_ = 0;
    std::map<std::uint32_t, const char*> unitNames_;
    std::map<std::uint32_t, const char*>::const_iterator unitCursor_{};
    bool unitIterating_ = false;
    std::uint32_t highestRecordId_ = 0;
    qel::core::cppdb::FunctionIndex functions_;
    Candidates functionCandidates_;
    Candidates::iterator candidateCursor_{};
    bool candidatesWalking_ = false;
    std::size_t tempTypeCount_ = 0;
    // Repeated types: the ids that stand for a first definition's, the
    // types of the units that hold first definitions (kept resident), those
    // units, and the shared types already named in the global scope.
    qel::core::cppdb::IdAliases aliases_;
    qel::core::cppdb::SharedDefinitions shared_;
    std::set<std::uint32_t> keptUnits_;
    std::unordered_set<std::uint32_t> sharedNamed_;
    std::unordered_set<const CVType*> sharedWalked_;
    std::vector<std::uint32_t> copyWork_;
    std::vector<std::uint32_t> copyNext_;  // one record's references
    qel::core::cppdb::SeenIds copySeen_;
    std::uint32_t lastAliasedType_ = 0;
};
