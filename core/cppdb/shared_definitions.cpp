/*
 * Copies type definitions by writing them to bytes and reading them back into an image that owns
 * the copies. Two id maps point into the kept images, so a record found by id stays valid until
 * clear.
 */
#include "core/cppdb/shared_definitions.h"

#include "core/debuginfo/unit_writer.h"

namespace qel::core::cppdb {

bool SharedDefinitions::keep(std::span<const std::pair<std::uint32_t, const CVType*>> types) {
    if (types.empty()) return true;
    UnitWriter out;
    for (const auto& [id, type] : types) {
        out.u32(id);
        type->Write(out);
    }
    const auto bytes = out.bytes();
    auto image = std::make_unique<UnitImage>(
        std::vector<char>(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size()));
    std::vector<std::pair<std::uint32_t, CVType*>> read;
    // The maps stay untouched until the whole image has been read, so a failure here drops only
    // the local image and keeps nothing.
    while (!image->atEnd()) {
        std::uint32_t id = 0;
        if (!image->readU32(id)) return false;
        CVType* type = readTaggedType(*image);
        if (!type) return false;
        read.emplace_back(id, type);
    }
    // The first record of an id stays, as a name table keeps its first.
    for (const auto& [id, type] : read) {
        if (!types_.find(id)) types_.put(id, type);
        if (const CVVariableList* members = type->GetMembers())
            for (CVVariable* m : *members)
                if (m && m->GetRecordId() != 0 && !members_.find(m->GetRecordId())) members_.put(m->GetRecordId(), m);
    }
    // Moving the pointer leaves the image itself in place, so the records just mapped stay valid.
    images_.push_back(std::move(image));
    return true;
}

CVType* SharedDefinitions::type(std::uint32_t id) const { return types_.find(id); }

CVVariable* SharedDefinitions::member(std::uint32_t id) const { return members_.find(id); }

void SharedDefinitions::clear() {
    types_.clear();
    members_.clear();
    images_.clear();
}

}  // namespace qel::core::cppdb
