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
    while (!image->atEnd()) {
        std::uint32_t id = 0;
        if (!image->readU32(id)) return false;
        CVType* type = readTaggedType(*image);
        if (!type) return false;
        read.emplace_back(id, type);
    }
    for (const auto& [id, type] : read) {
        types_.emplace(id, type);
        if (const CVVariableList* members = type->GetMembers())
            for (CVVariable* m : *members)
                if (m && m->GetRecordId() != 0) members_.emplace(m->GetRecordId(), m);
    }
    images_.push_back(std::move(image));
    return true;
}

CVType* SharedDefinitions::type(std::uint32_t id) const {
    const auto it = types_.find(id);
    return it == types_.end() ? nullptr : it->second;
}

CVVariable* SharedDefinitions::member(std::uint32_t id) const {
    const auto it = members_.find(id);
    return it == members_.end() ? nullptr : it->second;
}

void SharedDefinitions::clear() {
    types_.clear();
    members_.clear();
    images_.clear();
}

}  // namespace qel::core::cppdb
