#include "core/debuginfo/cv_scope_name_table.h"

#include "core/debuginfo/name_map_io.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
// A kind without names keeps no map.
template <typename LazyMap>
bool readLazyMap(UnitImage& image, LazyMap& map) {
    CVNameIdMap names;
    if (!readNameMap(image, names)) return false;
    if (!names.empty()) {
        map = std::make_unique<typename LazyMap::element_type>();
        map->names = std::move(names);
    }
    return true;
}
}  // namespace

CVScopeNameTable::~CVScopeNameTable() = default;
CVScopeNameTableImpl::~CVScopeNameTableImpl() = default;

static_assert(sizeof(CVNameIdMap) + sizeof(CVNameIdMap::const_iterator) <= qel::core::debuginfo::kLargestPooledBlock);

void* CVScopeNameTableImpl::CursorMap::operator new(std::size_t size) {
    return qel::core::debuginfo::blockPoolFor(size).take();
}

void CVScopeNameTableImpl::CursorMap::operator delete(void* map) noexcept {
    qel::core::debuginfo::blockPoolFor(sizeof(CursorMap)).give(map);
}

std::uint32_t CVScopeNameTableImpl::CursorMap::first() {
    cursor = names.begin();
    return cursor != names.end() ? cursor->second : 0;
}

std::uint32_t CVScopeNameTableImpl::CursorMap::next() {
    if (cursor == names.end()) return 0;
    ++cursor;
    return cursor != names.end() ? cursor->second : 0;
}

const CVNameIdMap& CVScopeNameTableImpl::namesOf(const LazyMap& map) {
    static const CVNameIdMap none;
    return map ? map->names : none;
}

CVNameIdMap& CVScopeNameTableImpl::namesFor(LazyMap& map) {
    if (!map) map = std::make_unique<CursorMap>();
    return map->names;
}

std::uint32_t CVScopeNameTableImpl::FindTypeId(const char* name) const {
    return firstWithName(namesOf(types_), name);
}

std::uint32_t CVScopeNameTableImpl::FindVariableId(const char* name) const {
    return firstWithName(namesOf(variables_), name);
}

void CVScopeNameTableImpl::AddTypeName(const char* name, std::uint32_t id) {
    namesFor(types_).emplace(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddVariableName(const char* name, std::uint32_t id) {
    namesFor(variables_).emplace(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddFunctionName(const char* name, std::uint32_t id) {
    namesFor(functions_).emplace(name ? name : sharedEmptyText(), id);
}

std::uint32_t CVScopeNameTableImpl::FindFirstFunctionId(const char* name) {
    rememberedFunction_ = nullptr;
    if (!functions_) return 0;
    CursorMap& f = *functions_;
    auto it = f.names.lower_bound(name ? name : "");
    if (it == f.names.end() || !sameName(it->first, name)) {
        f.cursor = f.names.end();
        return 0;
    }
    f.cursor = it;
    rememberedFunction_ = it->first;
    return it->second;
}

std::uint32_t CVScopeNameTableImpl::FindNextFunctionId() {
    if (!functions_ || functions_->names.empty() || !rememberedFunction_) return 0;
    CursorMap& f = *functions_;
    if (f.cursor == f.names.end()) return 0;
    ++f.cursor;
    if (f.cursor == f.names.end() || !sameName(f.cursor->first, rememberedFunction_)) return 0;
    return f.cursor->second;
}

void CVScopeNameTableImpl::Write(UnitWriter& out) const {
    writeNameMap(namesOf(types_), out);
    writeNameMap(namesOf(variables_), out);
    writeNameMap(namesOf(functions_), out);
}

void CVScopeNameTableImpl::resetAll() {
    types_.reset();
    variables_.reset();
    functions_.reset();
    rememberedFunction_ = nullptr;
}

bool CVScopeNameTableImpl::ReadInPlace(UnitImage& image) {
    resetAll();
    if (readLazyMap(image, types_) && readLazyMap(image, variables_) && readLazyMap(image, functions_))
        return true;
    resetAll();
    return false;
}

void CVScopeNameTableImpl::ReleaseInPlace() { resetAll(); }

void CVScopeNameTableImpl::Clear() { resetAll(); }
