/*
 * Wraps the single SymbolTables instance in plain functions that take C strings and return int.
 * Incoming texts become string views, the call goes to the instance, and a bool result turns into
 * 1 or 0. Lookups return a record pointer instead, which the give functions unpack into the
 * caller's out parameters. No state is kept here, so the order of calls is that of the instance:
 * init before adds, sorting before lookups of loaded names.
 */
#include "core/symbols/symtab.h"

#include "core/out_parameter.h"
#include "core/symbols/symbol_tables.h"

#include <string_view>

namespace qel::core {
namespace {

// Building a string_view from a null pointer is undefined, so null becomes an empty view.
// Functions using this helper treat a null name just like an empty one.
std::string_view text(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// Returns before touching the out parameter when nothing was found, so the caller's variable keeps
// its old content on 0. The other give functions do the same.
int giveName(const SymbolEntry* e, const char** name) {
    if (!e) return 0;
    putOut(name, static_cast<const char*>(e->name));
    return 1;
}

// Serves symbols and labels alike, since both are SymbolEntry records; for a label the value is
// its address.
int giveValue(const SymbolEntry* e, const char** name, std::uint32_t* value) {
    if (!e) return 0;
    putOut(name, static_cast<const char*>(e->name));
    putOut(value, e->value);
    return 1;
}

// The name handed out is the record's own pointer, not a copy, so it must not be freed or used
// after a clear.
int giveBit(const BitSymbolEntry* e, const char** name, std::uint32_t* address, std::uint32_t* bit) {
    if (!e) return 0;
    putOut(name, static_cast<const char*>(e->name));
    putOut(address, e->address);
    putOut(bit, e->bit);
    return 1;
}

// Shared by the lookup by number and the lookup by address, so both fill the five outputs in the
// same way.
int giveSection(const SectionEntry* s, const char** name, std::uint32_t* start,
                std::uint32_t* size, const char** attributes, const char** objectName) {
    if (!s) return 0;
    putOut(name, static_cast<const char*>(s->name));
    putOut(start, s->start);
    putOut(size, s->size);
    putOut(attributes, static_cast<const char*>(s->attributes));
    putOut(objectName, static_cast<const char*>(s->objectName));
    return 1;
}

// Fetches the instance on each call instead of keeping a reference, so it is built on first use
// whichever function comes first.
SymbolTables& st() { return symbolTables(); }

}  // namespace

int SYMTAB_Init() { return st().init(); }
void SYMTAB_Clear() { st().clear(); }
// Takes effect for the next local add; names already stored stay in the tables they went to.
void SYMTAB_SetObjectLocalMode(std::int32_t mode) { st().setObjectLocalMode(mode); }
int SYMTAB_SortAll() { return st().sortAll(); }

int SYMTAB_AddGlobalSym(const char* name, std::uint32_t value) { return st().addGlobalSym(text(name), value); }
int SYMTAB_AddLocalSym(const char* name, std::uint32_t value) { return st().addLocalSym(text(name), value); }
int SYMTAB_AddGlobalLabel(const char* name, std::uint32_t address) {
    return st().addGlobalLabel(text(name), address);
}
int SYMTAB_AddLocalLabel(const char* name, std::uint32_t address) {
    return st().addLocalLabel(text(name), address);
}
// The result of the add is dropped, so a reader cannot tell that a bit symbol was refused, for
// instance before init.
void SYMTAB_AddGlobalBit(const char* name, std::uint32_t address, std::uint32_t bit) {
    st().addGlobalBit(text(name), address, bit);
}
// Also drops the result; without a current object the bit symbol is not stored and nothing reports
// it.
void SYMTAB_AddLocalBit(const char* name, std::uint32_t address, std::uint32_t bit) {
    st().addLocalBit(text(name), address, bit);
}

int SYMTAB_AddUserSym(const char* name, std::uint32_t value) { return st().addUserSym(text(name), value); }
int SYMTAB_AddUserLabel(const char* name, std::uint32_t address) {
    return st().addUserLabel(text(name), address);
}
int SYMTAB_AddUserBit(const char* name, std::uint32_t address, std::uint32_t bit) {
    return st().addUserBit(text(name), address, bit);
}

// Calls a static member and needs no tables, so it works before init as well, unlike the
// reserved-word test below.
int SYMTAB_HasOperatorChar(const char* name) { return SymbolTables::hasOperatorChar(text(name)); }
int SYMTAB_IsReservedWord(const char* name) { return st().isReservedWord(text(name)); }
int SYMTAB_SymExists(const char* name) { return st().symExists(text(name)); }
int SYMTAB_LabelExists(const char* name) { return st().labelExists(text(name)); }
int SYMTAB_BitExists(const char* name) { return st().bitExists(text(name)); }

// Preference only sets which kind is tried first; the name handed out may be that of a label.
int SYMTAB_ValToSymPreferSym(std::uint32_t value, const char** name) {
    return giveName(st().valToSym(value, Prefer::Symbols), name);
}
int SYMTAB_ValToSymPreferLabel(std::uint32_t value, const char** name) {
    return giveName(st().valToSym(value, Prefer::Labels), name);
}
// Null is tested here because the name converts straight to a string_view; it gives 0 without a
// search. The name output is passed as null since the caller already has the name.
int SYMTAB_SymToValPreferSym(const char* name, std::uint32_t* value) {
    return giveValue(name ? st().symToVal(name, Prefer::Symbols) : nullptr, nullptr, value);
}
int SYMTAB_SymToValPreferLabel(const char* name, std::uint32_t* value) {
    return giveValue(name ? st().symToVal(name, Prefer::Labels) : nullptr, nullptr, value);
}
int SYMTAB_ValToBit(std::uint32_t address, std::uint32_t bit, const char** name) {
    return giveBit(st().valToBit(address, bit), name, nullptr, nullptr);
}
// Guards against a null name in the same way as the symbol lookups, then hands out address and bit
// as separate values, not as the packed key.
int SYMTAB_BitToVal(const char* name, std::uint32_t* address, std::uint32_t* bit) {
    return giveBit(name ? st().bitToVal(name) : nullptr, nullptr, address, bit);
}

// The 32-bit number widens to the 64-bit parameter with its sign kept, so a negative n arrives as
// negative.
int SYMTAB_GetGlobalSym(std::int32_t n, const char** name, std::uint32_t* value) {
    return giveValue(st().globalSym(n), name, value);
}
int SYMTAB_GetGlobalLabel(std::int32_t n, const char** name, std::uint32_t* address) {
    return giveValue(st().globalLabel(n), name, address);
}
int SYMTAB_GetGlobalBit(std::int32_t n, const char** name, std::uint32_t* address, std::uint32_t* bit) {
    return giveBit(st().globalBit(n), name, address, bit);
}
int SYMTAB_GetLocalSym(std::int32_t n, const char** name, std::uint32_t* value) {
    return giveValue(st().localSym(n), name, value);
}
int SYMTAB_GetLocalLabel(std::int32_t n, const char** name, std::uint32_t* address) {
    return giveValue(st().localLabel(n), name, address);
}
int SYMTAB_GetLocalBit(std::int32_t n, const char** name, std::uint32_t* address, std::uint32_t* bit) {
    return giveBit(st().localBit(n), name, address, bit);
}

// All three texts may be null and are then passed on as empty.
int SYMTAB_AddSection(const char* name, std::uint32_t start, std::uint32_t size,
                      const char* attributes, const char* objectName) {
    return st().addSection(text(name), start, size, text(attributes), text(objectName));
}
int SYMTAB_GetSection(std::int32_t n, const char** name, std::uint32_t* start, std::uint32_t* size,
                      const char** attributes, const char** objectName) {
    return giveSection(st().section(n), name, start, size, attributes, objectName);
}
int SYMTAB_AddrToSection(std::uint32_t address, const char** name, std::uint32_t* start,
                         std::uint32_t* size, const char** attributes, const char** objectName) {
    return giveSection(st().addrToSection(address), name, start, size, attributes, objectName);
}
int SYMTAB_AddObject(const char* name, std::uint32_t low, std::uint32_t high) {
    return st().addObject(text(name), low, high);
}
// Null and an empty text differ here: null changes nothing and reports only whether the tables
// exist, while an empty text is passed on as a name to look for.
int SYMTAB_SetObjScope(const char* name) {
    // No name keeps the current object.
    if (!name) return st().exists();
    return st().setObjScope(name);
}
int SYMTAB_SetAddrScope(std::uint32_t address) { return st().setAddrScope(address); }
// Reads the current object without changing it, and leaves the three outputs alone when there is
// none.
int SYMTAB_GetNowObj(const char** name, std::uint32_t* low, std::uint32_t* high) {
    const ObjectEntry* o = st().currentObject();
    if (!o) return 0;
    putOut(name, static_cast<const char*>(o->name));
    putOut(low, o->low);
    putOut(high, o->high);
    return 1;
}
int SYMTAB_AddFunction(const char* name, std::uint32_t address, std::uint32_t size) {
    return st().addFunction(text(name), address, size);
}

}  // namespace qel::core
