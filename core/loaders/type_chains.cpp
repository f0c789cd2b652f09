/*
 * Looks for loops among loaded type records and throws CLoadError at the first one found. Chains
 * with a single reference are followed in a plain loop, then the classes with bases are walked
 * with an explicit stack, so deep input does not use up the call stack. Both walks mark ids:
 * meeting one that is OnPath is a loop, meeting one that is Done ends that branch, so shared parts
 * are walked once.
 */
#include "core/loaders/type_chains.h"

#include <unordered_map>
#include <vector>

#include "core/api/cppdb.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_text.h"

namespace qel::core::loaders {

namespace {

// Other kinds end a chain. A struct with a pointer to itself is therefore no loop: the walk stops
// at the struct.
bool isChainKind(std::uint32_t kind) {
    switch (kind) {
    case TypeKind::kTypedef: case TypeKind::kArray: case TypeKind::kPointer: case TypeKind::kReference:
    case TypeKind::kConst: case TypeKind::kVolatile: case TypeKind::kPointerToMember: return true;
    default: return false;
    }
}

// A class may have several bases: a depth-first walk over them, with the
// classes of the current path marked, finds a class that derives from itself.
void checkBaseClasses(std::span<const std::uint32_t> derived) {
    enum class Mark : std::uint8_t { OnPath, Done };
    std::unordered_map<std::uint32_t, Mark> marks;
    struct Frame {
        std::uint32_t id;
        const CVInheritInfoList* bases;
        std::size_t next;
    };
    std::vector<Frame> stack;
    const auto enter = [&](std::uint32_t id) {
        const auto found = marks.find(id);
        if (found != marks.end()) {
            if (found->second == Mark::OnPath)
                throw CLoadError(load_errors::kReadFailed, loadText("Class derived from itself in the offset[0x%x].", id));
            return;
        }
        const CVType* type = LoadDebugInfo::id2type(id);
        const CVInheritInfoList* bases = type ? type->GetBaseClasses() : nullptr;
        // A class without bases is Done at once and not pushed, so a frame's bases pointer is
        // never null.
        marks.emplace(id, bases && !bases->empty() ? Mark::OnPath : Mark::Done);
        if (bases && !bases->empty()) stack.push_back({id, bases, 0});
    };
    for (const std::uint32_t start : derived) {
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.bases->size()) {
                marks[top.id] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // next moves on before enter runs, because enter may grow the stack and leave top
            // dangling.
            const CVInheritInfo* base = (*top.bases)[top.next++];
            if (base) enter(base->GetBaseType());
        }
    }
}

}  // namespace

void checkTypeChains(std::span<const std::uint32_t> chained, std::span<const std::uint32_t> derived) {
    // Each record refers to one type: the chains form a graph of out-degree
    // one, so one walk per record with a mark per visited id finds a loop.
    enum class Mark : std::uint8_t { OnPath, Done };
    std::unordered_map<std::uint32_t, Mark> marks;
    marks.reserve(chained.size() * 2);
    std::vector<std::uint32_t> path;
    for (const std::uint32_t start : chained) {
        path.clear();
        std::uint32_t id = start;
        for (;;) {
            const auto found = marks.find(id);
            if (found != marks.end()) {
                if (found->second == Mark::OnPath)
                    throw CLoadError(load_errors::kReadFailed, loadText("Type chain refers back to itself in the offset[0x%x].", id));
                break;
            }
            const CVType* type = LoadDebugInfo::id2type(id);
            if (type == nullptr || !isChainKind(type->GetKind())) break;
            // With 5 referring to 7 and 7 back to 5, both are marked OnPath, and the third step
            // finds 5 again and throws.
            marks.emplace(id, Mark::OnPath);
            path.push_back(id);
            id = type->GetRefType();
        }
        // Without this, a later chain that joins this one would be taken for a loop.
        for (const std::uint32_t done : path) marks[done] = Mark::Done;
    }
    checkBaseClasses(derived);
}

}  // namespace qel::core::loaders
