/*
 * Finds a type's members, functions and nested types by name, and moves the whole set to and from
 * a unit file. findFirstFunction leaves a map position and a key from which findNextFunction walks
 * on. write and read take the parts in the same order, so a change to one needs the same change in
 * the other.
 */
#include "core/debuginfo/type_members.h"

#include "core/debuginfo/name_map_io.h"
#include "core/debuginfo/type_kind.h"
#include "core/debuginfo/unit_format.h"
#include "core/debuginfo/unit_image.h"
#include "core/debuginfo/unit_writer.h"

namespace {
// The smallest tagged member: tag, fixed part, zero byte, step count.
constexpr std::size_t kMinMember = 4 + UnitFixedSize::kVariable + 1 + 4;
// 28 + 4 = 32 bytes, so with 100 bytes left readCount accepts at most 3 bases.
constexpr std::size_t kMinBase = UnitFixedSize::kInheritInfo + 4;
}  // namespace

const char* TypeMembers::enumName(std::uint32_t kind, std::uint32_t value) const {
    if (kind != TypeKind::kEnumeration) return nullptr;
    // Members are tried in list order: when two share a value, the first one's name is returned.
    for (const CVVariable* member : members)
        if (member && member->GetConstValue() == value) return member->GetName();
    return nullptr;
}

std::uint32_t TypeMembers::findFirstFunction(const char* name) {
    if (functions.empty()) return 0;
    auto it = functions.lower_bound(name ? name : "");
    searchPos_ = it;
    searching_ = it != functions.end() && sameName(it->first, name);
    if (!searching_) return 0;
    // The key is the map's own pointer, so the caller's text need not last until findNextFunction.
    searchKey_ = it->first;
    return it->second;
}

std::uint32_t TypeMembers::findNextFunction() {
    // searching_ is tested first because clear resets it but leaves searchPos_ as it was.
    if (!searching_ || searchPos_ == functions.end()) return 0;
    ++searchPos_;
    // Equal names lie side by side, so a different one ends the run: with entries f:7, f:9, g:4 a
    // search for f gives 7, 9, then 0.
    if (searchPos_ == functions.end() || !sameName(searchPos_->first, searchKey_)) {
        searching_ = false;
        return 0;
    }
    return searchPos_->second;
}

CVVariable* TypeMembers::findMember(const char* name) const {
    for (CVVariable* member : members)
        if (member && sameName(member->GetName(), name)) return member;
    return nullptr;
}

std::uint32_t TypeMembers::findFunction(const char* name) const {
    return firstWithName(functions, name);
}

std::uint32_t TypeMembers::findType(const char* name) const { return firstWithName(types, name); }

void TypeMembers::clear() {
    CVVariableList().swap(members);
    CVNameIdMap().swap(functions);
    CVNameIdMap().swap(types);
    CVInheritInfoList().swap(bases);
    searchKey_ = nullptr;
    searching_ = false;
}

void TypeMembers::write(UnitWriter& out) const {
    // Null entries are not written, so they must not be counted either: read takes exactly as many
    // records as the count says.
    std::uint32_t memberCount = 0;
    for (const CVVariable* m : members) memberCount += m ? 1 : 0;
    out.u32(memberCount);
    for (const CVVariable* m : members)
        if (m) m->Write(out);
    writeNameMap(functions, out);
    writeNameMap(types, out);
    std::uint32_t baseCount = 0;
    for (const CVInheritInfo* b : bases) baseCount += b ? 1 : 0;
    out.u32(baseCount);
    for (const CVInheritInfo* b : bases)
        if (b) b->Write(out);
}

bool TypeMembers::read(UnitImage& image) {
    clear();
    std::uint32_t count = 0;
    if (!image.readCount(kMinMember, count)) return false;
    // readCount has already bounded the count by the bytes left, which also bounds this
    // reservation.
    members.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVVariable* member = CVVariableImpl::ReadTagged(image);
        if (!member) return false;
        members.push_back(member);
    }
    if (!readNameMap(image, functions) || !readNameMap(image, types)) return false;
    if (!image.readCount(kMinBase, count)) return false;
    bases.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CVInheritInfo* base = CVInheritInfoImpl::Read(image);
        if (!base) return false;
        bases.push_back(base);
    }
    return true;
}

void TypeMembers::releaseInPlace() {
    // The records are released before clear drops the only pointers this object has to them.
    for (CVVariable* m : members)
        if (m) m->ReleaseInPlace();
    for (CVInheritInfo* b : bases)
        if (b) b->ReleaseInPlace();
    clear();
}
