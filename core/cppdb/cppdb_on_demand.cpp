// Life cycle of the on-demand database: its unit folder, the saving of a
// finished unit with the resident summary it leaves, and the release of
// everything at the end.
#include "core/cppdb/cppdb_on_demand.h"

#include <algorithm>
#include <unordered_set>

#include "core/debuginfo/ctype.h"
#include "core/debuginfo/entity_pools.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

using qel::core::debuginfo::entityPools;

CCppDBOnDemand::CCppDBOnDemand(const char* tempDir, const char* productName)
    : tempDir_(tempDir ? tempDir : ""), productName_(productName ? productName : "") {
    store_.open(tempDir_, productName_);
}

CCppDBOnDemand::~CCppDBOnDemand() {
    // The unit files go while the memory is freed.
    store_.beginRemoval();
    dropBuildingUnit();
    for (UnitCache* cache : {&rangeCache_, &functionCache_, &functionIdCache_, &variableIdCache_,
                             &typeIdCache_, &scopeCache_})
        cache->clear();
    unitRangeIndex_.clear();
    unitRanges_.clear();
    unitScopes_.clear();
    global_.Clear();
    sharedNamed_.clear();
    sharedWalked_.clear();
    shared_.clear();
    aliases_.clear();
    qel::core::debuginfo::releaseUnitRecordPools(false);
    entityStrings_.releaseAll();
    ReleaseResidentMemory();
    // The rest of the unit files, the lock and the folder go with store_.
}

bool CCppDBOnDemand::IsEmpty() { return unitScopes_.empty(); }
void CCppDBOnDemand::SetTempDir(const char* folder) { tempDir_ = folder ? folder : ""; }
const char* CCppDBOnDemand::GetTempDir() { return tempDir_.c_str(); }
void CCppDBOnDemand::SetProductName(const char* name) { productName_ = name ? name : ""; }
const char* CCppDBOnDemand::GetProductName() { return productName_.c_str(); }

const char* CCppDBOnDemand::entityName(const char* name) {
    return copyNameInto(name, entityStrings_);
}
const char* CCppDBOnDemand::indexName(const char* name) { return copyNameInto(name, indexStrings_); }

void CCppDBOnDemand::dropBuildingUnit() {
    openScopes_.clear();
    innermost_ = nullptr;
    if (building_) {
        unitScopes_[buildingId_] = nullptr;
        delete building_;
        building_ = nullptr;
    }
    buildingId_ = 0;
}

namespace {
// A function's key in the name index: its name up to a parameter list.
std::string functionKey(const char* name) {
    std::string key = name ? name : "";
    const auto cut = key.find_first_of("( ");
    if (cut != std::string::npos) key.resize(cut);
    return key;
}
}  // namespace

bool CCppDBOnDemand::SaveUnit() {
    if (!building_) return true;
    CVOnDemandFileScope& unit = *building_;
    for (const auto& [id, function] : unit.functions()) {
        const char* key = indexName(functionKey(function->GetName()).c_str());
        functions_.add(key, buildingId_, id, function->IsExternal(), function->IsArtificial());
    }
    for (const CVLocalScope* scope : unit.GetLocalScopes())
        unitRanges_.emplace_back(*scope);
    CopyGlobals();
    // A repeat read as an alias is a type id of its unit all the same.
    highestRecordId_ = std::max({highestRecordId_, unit.GetLastTypeId(), lastAliasedType_});
    unitBytes_.clear();
    // The buffer of a unit already written takes this one, so that units
    // are written without growing a buffer each.
    unitBytes_.adopt(store_.spareBuffer());
    unit.Write(unitBytes_);
    // The store's writer makes the file while the next unit is read. A unit
    // whose file cannot be written is dropped all the same: the load fails
    // with the store's reason, and the units saved before stay.
    const bool saved = store_.save(buildingId_, unitBytes_.take());
    dropBuildingUnit();
    ReleaseUnitMemory();
    return saved;
}

void CCppDBOnDemand::CopyGlobals() {
    for (const auto& [id, variable] : building_->GetGlobalVariables()) {
        auto* copy = new CVVariableCopy(*variable, indexStrings_);
        global_.AddVariableName(copy->GetName(), id);
        if (!global_.AddVariable(id, copy)) delete copy;
        CopyTypeToGlobal(variable->GetType());
    }
    building_->DeleteGlobalVariables();
}

// Copies the type and what it refers to. A type already global is followed
// through its four referenced ids only; each id is visited once per save, so
// types that refer to each other end the walk. A shared definition (a first
// definition kept resident, or a repeat of one) is not copied: it is named
// in the global scope as a copy would be, once, and its references followed.
void CCppDBOnDemand::CopyTypeToGlobal(std::uint32_t first) {
    // The walk's containers are kept across calls: a unit has many globals.
    std::vector<std::uint32_t>& work = copyWork_;
    qel::core::cppdb::SeenIds& seen = copySeen_;
    work.assign(1, first);
    seen.clear();
    while (!work.empty()) {
        const std::uint32_t id = work.back();
        work.pop_back();
        if (id == 0 || !building_ || !seen.insert(id)) continue;
        std::vector<std::uint32_t>& next = copyNext_;
        const CVType* source = global_.FindType(id);
        bool followMembers = source == nullptr;
        if (!source) {
            if ((source = sharedType(id))) {
                if (!sharedNamed_.insert(id).second) continue;
                if (source->GetName() && *source->GetName()) global_.AddTypeName(source->GetName(), id);
                // What a shared record refers to is walked once, whichever
                // unit's id reached it.
                if (!sharedWalked_.insert(source).second) continue;
            } else {
                source = building_->FindType(id);
                if (!source) continue;
                auto* copy = new CVTypeCopy(*source, indexStrings_);
                if (copy->GetName() && *copy->GetName()) global_.AddTypeName(copy->GetName(), id);
                global_.AddType(id, copy);
            }
        }
        next.assign({source->GetMemberClass(), source->GetElementType(), source->GetRefType(),
                     source->GetReturnType()});
        if (followMembers) {
            if (const CVVariableList* members = source->GetMembers())
                for (const CVVariable* m : *members)
                    if (m) next.push_back(m->GetType());
            if (const CVNameIdMap* types = source->GetMemberTypes())
                for (const auto& [name, typeId] : *types) next.push_back(typeId);
        }
        // Taken from the back: reverse keeps the order of the references.
        work.insert(work.end(), next.rbegin(), next.rend());
    }
}

// A repeat's first definition lies in a saved unit: that unit's types are
// read back from its file once and stay resident, as records of their own
// classes, for every unit that repeats one of them.
bool CCppDBOnDemand::KeepSavedUnitTypes(std::uint32_t typeId) {
    auto it = unitScopes_.upper_bound(typeId);
    if (it == unitScopes_.begin()) return false;
    --it;
    // Only a saved unit has a file; one read before holds nothing more.
    if (it->second || !keptUnits_.insert(it->first).second) return false;
    std::optional<std::vector<char>> payload = store_.load(it->first);
    if (!payload) return false;
    UnitImage image(std::move(*payload));
    const CVOnDemandFileScope* unit = CVOnDemandFileScope::ReadUnit(image, it->first);
    if (!unit) return false;
    std::vector<std::pair<std::uint32_t, const CVType*>> types(unit->types().begin(), unit->types().end());
    return shared_.keep(types);
}

CVType* CCppDBOnDemand::sharedType(std::uint32_t id) const {
    if (CVType* type = shared_.type(id)) return type;
    const auto target = aliases_.translate(id);
    return target ? shared_.type(*target) : nullptr;
}

CVVariable* CCppDBOnDemand::sharedMember(std::uint32_t id) const {
    if (CVVariable* member = shared_.member(id)) return member;
    const auto target = aliases_.translate(id);
    return target ? shared_.member(*target) : nullptr;
}

bool CCppDBOnDemand::AliasType(const char* name, std::uint32_t id,
                               std::span<const qel::core::cppdb::IdRange> ranges) {
    if (!building_ || building_->FindType(id) || sharedType(id)) return false;
    const auto target = qel::core::cppdb::IdAliases::translate(ranges, id);
    if (!target) return false;
    if (!shared_.type(*target) && (!KeepSavedUnitTypes(*target) || !shared_.type(*target))) return false;
    if (!aliases_.addAll(ranges)) return false;
    CVScopeNameTable* table = innermost_ ? static_cast<CVScopeNameTable*>(innermost_) : building_;
    table->AddTypeName(entityName(name), id);
    lastAliasedType_ = std::max(lastAliasedType_, id);
    return true;
}

// The next unit of the load takes its records from the same chunks.
void CCppDBOnDemand::ReleaseUnitMemory() {
    qel::core::debuginfo::releaseUnitRecordPools(true);
    entityStrings_.recycleAll();
}

void CCppDBOnDemand::ReleaseResidentMemory() {
    qel::core::debuginfo::releaseCopyPools();
    entityPools().locationCopies.releaseAll();
    entityPools().inheritInfoCopies.releaseAll();
    indexStrings_.releaseAll();
}

void CCppDBOnDemand::BuildRangeIndex() {
    unitRangeIndex_.reserve(unitRangeIndex_.size() + unitRanges_.size());
    for (CVScopeRange& range : unitRanges_) unitRangeIndex_.push_back(&range);
    std::sort(unitRangeIndex_.begin(), unitRangeIndex_.end(),
              [](const CVScopeRange* a, const CVScopeRange* b) { return a->GetLow() < b->GetLow(); });
}
