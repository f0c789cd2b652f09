// The questions about classes: overloads by parameter list, members and
// direct bases.
#include <cstring>
#include <string>

#include "core/cppdb/cppdb_in_memory.h"
#include "core/cppdb/parameter_match.h"
#include "core/cppdb/scope_text.h"
#include "core/debuginfo/type_kind.h"


// The lambda looks type ids up while the match runs, so types entered since the load, temporary
// ones included, take part.
bool CCppDBInMemory::parametersMatch(const CVFunction& function, const CParameterList* wanted) {
    return qel::core::cppdb::parametersMatch(
        function, wanted, typesById_.size() + 1,
        [this](std::uint32_t id) -> const CVType* { return typesById_.find(id); });
}

// The shared search sees only ids; the lambda turns each into the record now stored under it, so a
// replaced base type is found in its new form.
const CVInheritInfo* CCppDBInMemory::FindInheritInfo(const CVType* classType,
                                                     const char* baseName) {
    return qel::core::cppdb::findInheritInfo(classType, baseName, [this](std::uint32_t id) -> const CVType* { return typesById_.find(id); });
}

// Same look-up by id as FindInheritInfo, but the answer is the base's type record.
const CVType* CCppDBInMemory::FindBaseType(const CVType* classType, const char* baseName) {
    return qel::core::cppdb::findBaseType(classType, baseName, [this](std::uint32_t id) -> const CVType* { return typesById_.find(id); });
}

