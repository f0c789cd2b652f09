// The operations both databases answer in the same steps over their own
// look-ups: a variable by name through the scope kinds, a variable by class
// scope, the typedef tests, a class's data member and a direct base's id.
#pragma once

#include "core/api/cppdb.h"

class CCppDBShared : public CCppDB {
public:
    using CCppDB::Name2Vari;
    // Local, then file, then global.
    const CVVariable* Name2Vari(const char* name) override;
    // "::" the global scope; else "Class::name" as one name, else a static
    // data member of the class.
    const CVVariable* Name2Vari(const char* name, const char* scopeName) override;
    bool IsTypedefFromNamespace(const char* name, const char* scopeName) override;
    bool IsTypedef(const char* name) override;
    const CVVariable* Type2MemVari(const CVType* classType, const char* name) override;
    std::uint32_t FindBaseTypeID(const CVType* classType, const char* baseName) override;

protected:
    // The class a scope text such as "Counter::" names, or null.
    virtual CVType* classOfScope(const char* scopeName) = 0;
};
