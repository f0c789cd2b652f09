/*
 * Maps the names of one scope to ids, with separate lists for types, variables and functions. A
 * list is created only when the first name of its kind is added or read, so a scope without names
 * costs three null pointers. A null list behaves as an empty one: lookups return 0 and Write puts
 * out a zero count. Reading takes the lists in the order Write puts them out.
 */
#include "core/debuginfo/cv_scope_name_table.h"

#include "core/debuginfo/name_map_io.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

CVScopeNameTable::~CVScopeNameTable() = default;
CVScopeNameTableImpl::~CVScopeNameTableImpl() = default;

const CVNameIdMap& CVScopeNameTableImpl::namesOf(const LazyList& list) {
    // Shared by all scopes, so that a missing list can still be returned as a reference that stays
    // valid.
    static const CVNameIdMap none;
    return list ? list->map() : none;
}

ScopeNameList& CVScopeNameTableImpl::namesFor(LazyList& list) {
    if (!list) list = std::make_unique<ScopeNameList>();
    return *list;
}

std::uint32_t CVScopeNameTableImpl::FindTypeId(const char* name) const {
    return types_ ? types_->find(name) : 0;
}

std::uint32_t CVScopeNameTableImpl::FindVariableId(const char* name) const {
    return variables_ ? variables_->find(name) : 0;
}

void CVScopeNameTableImpl::AddTypeName(const char* name, std::uint32_t id) {
    // A null name is not refused: it is filed under the shared empty text.
    namesFor(types_).add(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddVariableName(const char* name, std::uint32_t id) {
    namesFor(variables_).add(name ? name : sharedEmptyText(), id);
}

void CVScopeNameTableImpl::AddFunctionName(const char* name, std::uint32_t id) {
    namesFor(functions_).add(name ? name : sharedEmptyText(), id);
}

// Starts a search that FindNextFunctionId continues. The next call takes no name and depends on
// state kept in the list, so two searches in one scope cannot be interleaved.
std::uint32_t CVScopeNameTableImpl::FindFirstFunctionId(const char* name) {
    return functions_ ? functions_->findFirst(name) : 0;
}

std::uint32_t CVScopeNameTableImpl::FindNextFunctionId() { return functions_ ? functions_->findNext() : 0; }

namespace {
// A kind without names is written as an empty list.
void writeList(ScopeNameList* list, UnitWriter& out) {
    if (list) list->write(out);
    else out.u32(0);
}

// A kind without names keeps no list.
bool readList(UnitImage& image, std::unique_ptr<ScopeNameList>& list) {
    // Read into a temporary, so the member is touched only after a complete, non-empty read.
    auto read = std::make_unique<ScopeNameList>();
    if (!read->read(image)) return false;
    if (!read->empty()) list = std::move(read);
    return true;
}
}  // namespace

void CVScopeNameTableImpl::Write(UnitWriter& out) const {
    writeList(types_.get(), out);
    writeList(variables_.get(), out);
    writeList(functions_.get(), out);
}

void CVScopeNameTableImpl::resetAll() {
    types_.reset();
    variables_.reset();
    functions_.reset();
}

bool CVScopeNameTableImpl::ReadInPlace(UnitImage& image) {
    // Not Clear, which CVGlobalScope overrides to empty the record maps and unit names too;
    // reading scope names must leave those alone.
    resetAll();
    if (readList(image, types_) && readList(image, variables_) && readList(image, functions_)) return true;
    // A later list may fail after earlier ones were stored; dropping them all leaves no half-read
    // scope.
    resetAll();
    return false;
}

void CVScopeNameTableImpl::ReleaseInPlace() { resetAll(); }

void CVScopeNameTableImpl::Clear() { resetAll(); }
