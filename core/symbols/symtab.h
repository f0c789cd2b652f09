// The symbol layer's operations inside the core library, as the program
// readers and the LOAD_ exports call them: 1 for success (found, true), 0
// otherwise. Texts handed out point into the symbol tables and stay valid
// until SYMTAB_Clear. Not exported.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::core {

// Discards any tables from an earlier load and returns the object-local mode to 1. On 0 no tables
// exist and adds fail.
int SYMTAB_Init();
void SYMTAB_Clear();
// Call after SYMTAB_Init, which resets the mode, and before the first local name is added; keep it
// unchanged until SYMTAB_SortAll has run.
void SYMTAB_SetObjectLocalMode(std::int32_t mode);
// Call once the load has added its names. It also leaves no object current.
int SYMTAB_SortAll();

int SYMTAB_AddGlobalSym(const char* name, std::uint32_t value);
// In mode 1 this needs a current object and returns 0 without one.
int SYMTAB_AddLocalSym(const char* name, std::uint32_t value);
int SYMTAB_AddGlobalLabel(const char* name, std::uint32_t address);
int SYMTAB_AddLocalLabel(const char* name, std::uint32_t address);
void SYMTAB_AddGlobalBit(const char* name, std::uint32_t address, std::uint32_t bit);
// Needs a current object in both modes, as there is no single local table for bits.
void SYMTAB_AddLocalBit(const char* name, std::uint32_t address, std::uint32_t bit);

// Needs no SYMTAB_SortAll afterwards, because the add sorts the user table itself.
int SYMTAB_AddUserSym(const char* name, std::uint32_t value);
int SYMTAB_AddUserLabel(const char* name, std::uint32_t address);
int SYMTAB_AddUserBit(const char* name, std::uint32_t address, std::uint32_t bit);

int SYMTAB_HasOperatorChar(const char* name);
int SYMTAB_IsReservedWord(const char* name);
int SYMTAB_SymExists(const char* name);
int SYMTAB_LabelExists(const char* name);
int SYMTAB_BitExists(const char* name);

int SYMTAB_ValToSymPreferSym(std::uint32_t value, const char** name);
int SYMTAB_ValToSymPreferLabel(std::uint32_t value, const char** name);
// A null name gives 0, and value is written only on 1.
int SYMTAB_SymToValPreferSym(const char* name, std::uint32_t* value);
int SYMTAB_SymToValPreferLabel(const char* name, std::uint32_t* value);
int SYMTAB_ValToBit(std::uint32_t address, std::uint32_t bit, const char** name);
int SYMTAB_BitToVal(const char* name, std::uint32_t* address, std::uint32_t* bit);

int SYMTAB_GetGlobalSym(std::int32_t n, const char** name, std::uint32_t* value);
int SYMTAB_GetGlobalLabel(std::int32_t n, const char** name, std::uint32_t* address);
int SYMTAB_GetGlobalBit(std::int32_t n, const char** name, std::uint32_t* address,
                        std::uint32_t* bit);
int SYMTAB_GetLocalSym(std::int32_t n, const char** name, std::uint32_t* value);
int SYMTAB_GetLocalLabel(std::int32_t n, const char** name, std::uint32_t* address);
int SYMTAB_GetLocalBit(std::int32_t n, const char** name, std::uint32_t* address,
                       std::uint32_t* bit);

int SYMTAB_AddSection(const char* name, std::uint32_t start, std::uint32_t size,
                      const char* attributes, const char* objectName);
// The range is start plus size: start 0x100 and size 0x80 cover 0x100 to 0x17F, and size 0 covers
// nothing.
int SYMTAB_GetSection(std::int32_t n, const char** name, std::uint32_t* start,
                      std::uint32_t* size, const char** attributes, const char** objectName);
int SYMTAB_AddrToSection(std::uint32_t address, const char** name, std::uint32_t* start,
                         std::uint32_t* size, const char** attributes, const char** objectName);
// 1 when the object was added (the readers may ignore it).
int SYMTAB_AddObject(const char* name, std::uint32_t low, std::uint32_t high);
// A null name keeps the current object and returns 1 if the tables exist.
int SYMTAB_SetObjScope(const char* name);
int SYMTAB_SetAddrScope(std::uint32_t address);
// Unlike a section's size, high is inclusive: low 0x100 and high 0x1FF include 0x1FF.
int SYMTAB_GetNowObj(const char** name, std::uint32_t* low, std::uint32_t* high);
int SYMTAB_AddFunction(const char* name, std::uint32_t address, std::uint32_t size);

}  // namespace qel::core
