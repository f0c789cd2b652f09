// What makes two chains of temporary types the same: every word of every
// link but the ids linking them, the names' texts and what the structures
// hold. The evaluator takes the type the database made for an equal chain
// before, so that an expression evaluated again and again (a RAM-monitor row,
// a C watch refreshed) makes no type after its first evaluation, and the
// database's bounded number of temporary types is never used up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/api/cppdb.h"
#include "core/debuginfo/ctype.h"

namespace qel::core::expr {

// The chains the database of one load made, by key; they live as long as
// that database.
class TempTypeMemo {
public:
    // The first link of the chain made for one equal to chain, else null;
    // key is set to chain's key either way. A memo of another database's
    // chains is forgotten first.
    const CVType* find(std::uint64_t database, const CTypeList& chain, std::string& key);
    void remember(std::string key, const CVType* first);

private:
    std::uint64_t database_ = 0;
    std::unordered_map<std::string, const CVType*> made_;
};

namespace temp_type_key_detail {

inline void word(std::string& key, std::uint32_t value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A text with its length first, so that no two lists of texts run together.
inline void text(std::string& key, const char* value) {
    const std::string_view s = value ? std::string_view(value) : std::string_view();
    word(key, value ? static_cast<std::uint32_t>(s.size()) : 0xFFFFFFFFu);
    key.append(s);
}

inline void member(std::string& key, const CVVariable& m) {
    text(key, m.GetName());
    for (const std::uint32_t w : {m.GetType(), m.GetRecordId(), m.GetAccessibility(), m.GetBitSize(),
                                  m.GetBitOffset(), m.GetConstValue(), m.GetParentType(),
                                  std::uint32_t(m.IsBitField()), std::uint32_t(m.IsArtificial()),
                                  std::uint32_t(m.IsExternal())})
        word(key, w);
}

inline void names(std::string& key, const CVNameIdMap& map) {
    word(key, static_cast<std::uint32_t>(map.size()));
    for (const auto& [name, id] : map) {
        text(key, name);
        word(key, id);
    }
}

}  // namespace temp_type_key_detail

inline std::string tempTypeKey(const CTypeList& chain) {
    using namespace temp_type_key_detail;
    std::string key;
    word(key, static_cast<std::uint32_t>(chain.size()));
    for (const CType& t : chain) {
        text(key, t.GetName());
        for (const std::uint32_t w : {t.GetKind(), t.GetSize(), t.GetStride(), t.GetAddressClass(),
                                      t.GetParentType(), t.GetReturnType(), t.GetMemberClass(),
                                      std::uint32_t(t.IsSigned())})
            word(key, w);
        const CVVariableList& members = *t.GetMembers();
        word(key, static_cast<std::uint32_t>(members.size()));
        for (const CVVariable* m : members) member(key, *m);
        names(key, *t.GetMemberFunctions());
        names(key, *t.GetMemberTypes());
        const CVInheritInfoList& bases = *t.GetBaseClasses();
        word(key, static_cast<std::uint32_t>(bases.size()));
        for (const CVInheritInfo* b : bases) {
            word(key, b->GetBaseType());
            word(key, b->GetAccessibility());
            word(key, b->GetVirtuality());
        }
    }
    return key;
}

inline const CVType* TempTypeMemo::find(std::uint64_t database, const CTypeList& chain, std::string& key) {
    if (database != database_) {
        made_.clear();
        database_ = database;
    }
    key = tempTypeKey(chain);
    const auto it = made_.find(key);
    return it == made_.end() ? nullptr : it->second;
}

inline void TempTypeMemo::remember(std::string key, const CVType* first) {
    if (first) made_.emplace(std::move(key), first);
}

}  // namespace qel::core::expr
