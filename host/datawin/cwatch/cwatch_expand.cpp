// Expanding and collapsing rows, and sorting a list.
#include "host/datawin/cwatch/cwatch_model.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>

namespace qel::host {

namespace {

constexpr const char* kArrayMessage = "Specify the elements. It takes much time to expand all.";
// Anonymous members inside anonymous members: deeper nesting is not listed.
constexpr int kAnonymousDepth = 16;
// Type kinds that only name or qualify another type.
constexpr int kFollowLimit = 64;

bool isAggregate(std::uint32_t kind) {
    return kind == TypeKind::kStructure || kind == TypeKind::kUnion || kind == TypeKind::kClass;
}

}  // namespace

// Null when there is no accessor, no database or no such type, so callers must check the result.
const CVType* CwatchModel::typeOf(std::uint32_t id) const {
    CCppDB* db = core_.GetCppDB ? core_.GetCppDB() : nullptr;
    return db ? db->ID2Type(id) : nullptr;
}

// Follows references until a type with content of its own is found. The limit ends a chain that
// refers back to itself; the type reached by then is returned, and a broken link gives null.
const CVType* CwatchModel::resolve(const CVType* type) const {
    for (int n = 0; type && n < kFollowLimit; ++n) {
        const std::uint32_t kind = type->GetKind();
        if (!TypeKind::isTransparent(kind)) return type;
        type = typeOf(type->GetRefType());
    }
    return type;
}

// Returns the new row's index, or after unchanged when the expression does not parse, so callers
// can feed the result into the next call and keep the order.
int CwatchModel::InsertChild(int kind, int after, const std::string& name, const std::string& expression, int level,
                             const CVType* type, bool baseClass) {
    CwatchList& rows = list(kind);
    CwatchItem item;
    item.kind = kind;
    item.level = level;
    item.radix = rows.radix;
    item.baseClass = baseClass;
    item.displayName = name;
    if (baseClass) {
        // The base row is not evaluated; its expression only serves as a prefix for its members.
        // Base B of obj becomes "(obj).B::", and its member x is then reached as "(obj).B::x".
        item.expression = expression + "::";
        item.label = name;
        item.type = type;
        item.expandState = CwatchExpand::Collapsed;
    } else {
        item.expression = expression;
        if (!parse(expression, item)) return after;
        EvaluateItem(item);
    }
    // The evaluation's reads let events through, which may have removed
    // rows: the child goes no further than the end.
    const int at = std::clamp(after + 1, 0, rows.count());
    rows.items.insert(rows.items.begin() + at, std::move(item));
    return at;
}

// Returns the index of the last row added, which keeps the rows in declaration order through the
// recursion. A structure with a, an unnamed union of b and c, and then d lists a, b, c, d on one
// level.
int CwatchModel::insertMembers(int kind, int after, const std::string& prefix, int level, const CVType* type,
                               int depth) {
    const CVVariableList* members = type ? type->GetMembers() : nullptr;
    if (!members) return after;
    for (const CVVariable* member : *members) {
        if (!member) continue;
        const char* name = member->GetName();
        if (name && *name) {
            after = InsertChild(kind, after, name, prefix + name, level, nullptr, false);
            continue;
        }
        // An unnamed structure or union member: its members stand in its
        // place, reached through the same prefix as C allows.
        const CVType* inner = resolve(typeOf(member->GetType()));
        if (inner && isAggregate(inner->GetKind()) && depth < kAnonymousDepth)
            after = insertMembers(kind, after, prefix, level, inner, depth + 1);
    }
    return after;
}

// False means that nothing was added and the row stays collapsed: no known last index, no way to
// ask, or a cancelled prompt.
bool CwatchModel::expandArray(int kind, int index, const ArrayRangePrompt& askRange) {
    const CwatchItem& item = list(kind).items[std::size_t(index)];
    const std::int32_t last = item.lastIndex;
    if (last < 0) return false;
    std::int64_t start = 0, end = last;
    // The user is asked only when the array has more elements than arraySize. With arraySize 10, a
    // last index of 9 expands at once, while 10 brings up the prompt.
    if (arraySize <= last) {
        if (!askRange) return false;
        const auto range = askRange(kArrayMessage, "0", std::to_string(last));
        if (!range) return false;
        // Compared unsigned, so a negative entry is the last element.
        start = std::min<std::uint32_t>(range->start, static_cast<std::uint32_t>(last));
        end = std::min<std::uint32_t>(range->end, static_cast<std::uint32_t>(last));
    }
    // The dialog offers every element, which for a claimed 2^31 is more rows
    // than the window can make.
    end = std::min<std::int64_t>(end, start + kMostArrayRows - 1);
    // Copied before the loop, because each insertion may move the vector's storage and leave item
    // dangling.
    const std::string name = item.displayName, expression = item.expression;
    const int level = item.level + 1;
    // Runs backwards because every element goes in right below the parent and pushes the earlier
    // ones down: inserting 2, 1, 0 reads 0, 1, 2.
    for (std::int64_t i = end; i >= start; --i) {
        const std::string suffix = "[" + std::to_string(i) + "]";
        // The parentheses make the index apply to the whole expression: "*p" becomes "(*p)[3]",
        // whereas "*p[3]" would index first.
        InsertChild(kind, index, "(" + name + ")" + suffix, "(" + expression + ")" + suffix, level, nullptr, false);
    }
    return true;
}

bool CwatchModel::Expand(int kind, int index, const ArrayRangePrompt& askRange) {
    CwatchList& rows = list(kind);
    if (index < 0 || index >= rows.count()) return false;
    // Leaves and rows already expanded are refused, so children cannot be added twice.
    if (rows.items[std::size_t(index)].expandState != CwatchExpand::Collapsed) return false;
    const CVType* type = rows.items[std::size_t(index)].type;
    if (!type) return false;
    const std::uint32_t typeKind = type->GetKind();
    if (typeKind == TypeKind::kArray) {
        if (!expandArray(kind, index, askRange)) return false;
    } else if (typeKind == TypeKind::kPointer || typeKind == TypeKind::kPointerToMember) {
        const CwatchItem& item = rows.items[std::size_t(index)];
        const std::string pointee = "*" + item.expression;
        InsertChild(kind, index, pointee, pointee, item.level + 1, nullptr, false);
    } else {
        const CwatchItem& item = rows.items[std::size_t(index)];
        // Prefix and level are taken as values here, since item must not be used once rows are
        // inserted below. A base row's expression already ends in "::" and needs no dot.
        const std::string prefix = item.baseClass ? item.expression : "(" + item.expression + ").";
        const int level = item.level + 1;
        int after = index;
        // Base classes come before the type's own members, and each row goes after the previous
        // one. A base without a type or a name is passed over.
        if (const CVInheritInfoList* bases = type->GetBaseClasses()) {
            for (const CVInheritInfo* base : *bases) {
                if (!base) continue;
                const CVType* baseType = resolve(typeOf(base->GetBaseType()));
                const char* name = baseType ? baseType->GetName() : nullptr;
                if (!name || !*name) continue;
                after = InsertChild(kind, after, name, prefix + name, level, baseType, true);
            }
        }
        const CVType* own = resolve(type);
        rows.items[std::size_t(index)].type = own;
        insertMembers(kind, after, prefix, level, own, 0);
    }
    // Evaluating the children can let events remove rows, so the index is checked again before the
    // row is marked.
    if (index >= rows.count()) return false;
    rows.items[std::size_t(index)].expandState = CwatchExpand::Expanded;
    return true;
}

// The children are the run of following rows with a deeper level. For levels 0, 1, 2, 1, 0,
// collapsing the first row removes the next three and stops at the last. A leaf keeps its state.
void CwatchModel::Collapse(int kind, int index) {
    CwatchList& rows = list(kind);
    if (index < 0 || index >= rows.count()) return;
    const int level = rows.items[std::size_t(index)].level;
    while (index + 1 < rows.count() && rows.items[std::size_t(index + 1)].level > level) RemoveItem(kind, index + 1);
    if (rows.items[std::size_t(index)].expandState == CwatchExpand::Expanded)
        rows.items[std::size_t(index)].expandState = CwatchExpand::Collapsed;
}

void CwatchModel::Sort(int kind) {
    CwatchList& rows = list(kind);
    // Children sorted by expression would be torn from their parents, so expanded rows are
    // collapsed first and the list comes out closed. Collapsing from the front removes nested rows
    // before the loop gets to them.
    for (int i = 0; i < rows.count(); ++i)
        if (rows.items[std::size_t(i)].expandState == CwatchExpand::Expanded) Collapse(kind, i);
    std::stable_sort(rows.items.begin(), rows.items.end(), [](const CwatchItem& a, const CwatchItem& b) {
        // Case is ignored at first and only breaks ties: "abc" comes before "Abd", while "Abc"
        // comes before "abc". Rows with identical expressions keep their order.
        const int folded = ::strcasecmp(a.expression.c_str(), b.expression.c_str());
        if (folded != 0) return folded < 0;
        return a.expression < b.expression;
    });
    // Collapsing may have shortened the list above the old top row; an empty list gives 0.
    rows.topIndex = std::clamp(rows.topIndex, 0, std::max(rows.count() - 1, 0));
}

}  // namespace qel::host
