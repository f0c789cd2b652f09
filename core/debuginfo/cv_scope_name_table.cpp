#include "core/debuginfo/cv_scope_name_table.h"

#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
std::uint32_t firstWithName(const CVNameIdMap& map, const char* name) {
    auto it = map.lower_bound(name ? name : "");
    return it != map.end() && sameName(it->first, name) ? it->second : 0;
}

void writeMap(const CVNameIdMap& map, UnitWriter& out) {
    out.u32(static_cast<std::uint32_t>(map.size()));
    for (const auto& [name, id] : map) {
        out.text(name);
        out.u32(id);
    }
}

// Each entry is at least its zero byte and its id.
constexpr std::size_t kMinEntry = 5;

bool readMap(UnitImage& image, CVNameIdMap& map) {
    std::uint32_t count = 0;
    if (!image.readCount(kMinEntry, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        std::uint32_t id = 0;
        if (!image.readText(name) || !image.readU32(id)) return false;
        map.emplace(name, id);
    }
    return true;
}
}  // namespace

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
    writeMap(types_, out);
    writeMap(variables_, out);
    writeMap(functions_, out);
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
    if (readMap(image, types_) && readMap(image, variables_) && readMap(image, functions_))
        return true;
    resetAll();
    return false;
}

void CVScopeNameTableImpl::ReleaseInPlace() { resetAll(); }

void CVScopeNameTableImpl::Clear() { resetAll(); }
