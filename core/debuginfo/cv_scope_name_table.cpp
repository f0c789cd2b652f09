#include "core/debuginfo/cv_scope_name_table.h"

#include "core/debuginfo/name_map_io.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

CVScopeNameTable::~CVScopeNameTable() = default;
CVScopeNameTableImpl::~CVScopeNameTableImpl() = default;

std::uint32_t CVScopeNameTableImpl::CursorMap::first() {
    cursor = begin();
    cursorSet = true;
    return cursor != end() ? cursor->second : 0;
}

std::uint32_t CVScopeNameTableImpl::CursorMap::next() {
    if (!cursorSet || cursor == end()) return 0;
    ++cursor;
    return cursor != end() ? cursor->second : 0;
}

void CVScopeNameTableImpl::CursorMap::reset() {
    cursor = {};
    cursorSet = false;
}

std::uint32_t CVScopeNameTableImpl::FindTypeId(const char* name) const {
    return firstWithName(types_, name);
}

std::uint32_t CVScopeNameTableImpl::FindVariableId(const char* name) const {
    return firstWithName(variables_, name);
}

void CVScopeNameTableImpl::AddTypeName(const char* name, std::uint32_t id) {
    types_.emplace(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddVariableName(const char* name, std::uint32_t id) {
    variables_.emplace(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddFunctionName(const char* name, std::uint32_t id) {
    functions_.emplace(name ? name : sharedEmptyText(), id);
}

std::uint32_t CVScopeNameTableImpl::FindFirstFunctionId(const char* name) {
    auto it = functions_.lower_bound(name ? name : "");
    functions_.cursorSet = true;
    if (it == functions_.end() || !sameName(it->first, name)) {
        functions_.cursor = functions_.end();
        rememberedFunction_ = nullptr;
        return 0;
    }
    functions_.cursor = it;
    rememberedFunction_ = it->first;
    return it->second;
}

std::uint32_t CVScopeNameTableImpl::FindNextFunctionId() {
    if (functions_.empty() || !rememberedFunction_) return 0;
    if (!functions_.cursorSet || functions_.cursor == functions_.end()) return 0;
    ++functions_.cursor;
    if (functions_.cursor == functions_.end() ||
        !sameName(functions_.cursor->first, rememberedFunction_))
        return 0;
    return functions_.cursor->second;
}

void CVScopeNameTableImpl::Write(UnitWriter& out) const {
    writeNameMap(types_, out);
    writeNameMap(variables_, out);
    writeNameMap(functions_, out);
}

void CVScopeNameTableImpl::resetAll() {
    CVNameIdMap().swap(types_);
    CVNameIdMap().swap(variables_);
    CVNameIdMap().swap(functions_);
    types_.reset();
    variables_.reset();
    functions_.reset();
    rememberedFunction_ = nullptr;
}

bool CVScopeNameTableImpl::ReadInPlace(UnitImage& image) {
    resetAll();
    if (readNameMap(image, types_) && readNameMap(image, variables_) && readNameMap(image, functions_))
        return true;
    resetAll();
    return false;
}

void CVScopeNameTableImpl::ReleaseInPlace() { resetAll(); }

void CVScopeNameTableImpl::Clear() { resetAll(); }
