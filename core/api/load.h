// The load layer: reading program files into the symbol tables and the
// debugging-information database, downloading them, looking names up in
// them, and saving target memory to files.
//
// Every function returns 1 (or a non-null pointer) on success and 0 (or
// null) on failure with the current error set. Texts handed out point into
// the core's tables and stay valid until the next load. Enumerations take
// mode 2 for the first and 3 for the next entry (1581 otherwise); symbol
// look-ups take kind 1 for symbols first and 0 for labels first (1580
// otherwise).
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

extern "C" {
// --- loading ---------------------------------------------------------------
// Kinds: 4 load module, 5 symbols only, 6 memory image, 7 Intel HEX image,
// 8 additional memory data (other codes load as 7). File types: 0 Intel
// HEX, 1 S-records, 3 ELF/DWARF 2, 5 IEEE-695, 8 assembler set, 9 raw
// binary (at *startAddress). Raises 1034 before and 1010 (kind 8: 1009)
// after.
QEL_EXPORT std::int32_t LOAD_File(const char* path, const char* searchPath, std::int32_t kind,
                                  std::int32_t fileType, std::int32_t crossType,
                                  const std::uint32_t* startAddress, std::int32_t onDemand,
                                  const char* tempDir, const char* productName);
// LOAD_File with the other arguments taken from the settings file.
QEL_EXPORT std::int32_t LOAD_File2(const char* path, std::int32_t kind);
// Creates the line tables, the symbol tables and the database; 0 with 1550.
QEL_EXPORT std::int32_t LOAD_Init();
// Drops the loaded program: source and line tables, symbol tables and the
// debugging-information database. Always 1.
QEL_EXPORT std::int32_t LOAD_Inval();
// The same as LOAD_Inval; called when the core library is unloaded.
QEL_EXPORT std::int32_t LOAD_Close();
// 1 while a program file is being loaded.
QEL_EXPORT std::int32_t LOAD_IsLoading();

// --- objects and scopes (1560) ---------------------------------------------
QEL_EXPORT std::int32_t LOAD_SetObjScope(const char* name);
QEL_EXPORT std::int32_t LOAD_SetAddrScope(std::uint32_t address);
QEL_EXPORT const char* LOAD_AddrToObj(std::uint32_t address);
QEL_EXPORT const char* LOAD_GetNowObj();
QEL_EXPORT const char* LOAD_GetOBJname(std::int32_t mode);

// --- symbols and labels (1561, 1567, 1571, 1572, 1575) -------------------------
QEL_EXPORT const char* LOAD_ValToSym(std::int32_t kind, std::uint32_t value);
QEL_EXPORT std::int32_t LOAD_SymToVal(std::int32_t kind, const char* name, std::uint32_t* value);
QEL_EXPORT std::int32_t LOAD_StorSym(std::int32_t kind, const char* name, std::uint32_t value);
QEL_EXPORT std::int32_t LOAD_GlobalSymToVal(std::int32_t kind, const char** name,
                                            std::uint32_t* value, std::int32_t mode);
QEL_EXPORT std::int32_t LOAD_LocalSymToVal(std::int32_t kind, const char** name,
                                           std::uint32_t* value, std::int32_t mode);

// --- bit symbols (1574 without the target's support) --------------------------
QEL_EXPORT const char* LOAD_ValToBit(std::uint32_t bit, std::uint32_t address);
QEL_EXPORT std::int32_t LOAD_BitToVal(const char* name, std::uint32_t* bit,
                                      std::uint32_t* address);
QEL_EXPORT std::int32_t LOAD_StorBit(const char* name, std::uint32_t bit, std::uint32_t address);
QEL_EXPORT std::int32_t LOAD_GlobalBitToVal(const char** name, std::uint32_t* bit,
                                            std::uint32_t* address, std::int32_t mode);
QEL_EXPORT std::int32_t LOAD_LocalBitToVal(const char** name, std::uint32_t* bit,
                                           std::uint32_t* address, std::int32_t mode);

// --- source lines and files (1564, 1565, 1566, 1573) ---------------------------
QEL_EXPORT std::int32_t LOAD_AddrToLine(std::uint32_t address, std::uint16_t* line,
                                        const char** file);
QEL_EXPORT std::int32_t LOAD_AddrToLine2(std::uint32_t address, std::uint16_t* line,
                                         const char** file);
QEL_EXPORT std::int32_t LOAD_NearAddrToLine(std::uint32_t address, std::uint16_t* line,
                                            const char** file);
QEL_EXPORT std::int32_t LOAD_LineToAddr(const char* file, std::uint32_t line,
                                        std::uint32_t* address);
QEL_EXPORT std::int32_t LOAD_NearLineToAddr(const char* file, std::uint32_t line,
                                            std::uint32_t* address);
QEL_EXPORT std::int32_t LOAD_ChkSrcInfo();
QEL_EXPORT std::int32_t LOAD_SrcHaveLines(const char* file);
QEL_EXPORT std::int32_t LOAD_SetNowSrc(const char* file);
QEL_EXPORT std::int32_t LOAD_GetNowSrc(const char** file);
QEL_EXPORT const char* LOAD_GetSRCname(std::int32_t mode);
QEL_EXPORT const char* LOAD_GetSRCname2(const char* unit, std::int32_t mode);
QEL_EXPORT const char* LOAD_GetFullPath(const char* file);
QEL_EXPORT std::int32_t LOAD_IsValidFullPath(const char* file, const char* path);
QEL_EXPORT std::int32_t LOAD_SetSearchPath(const char* paths);
QEL_EXPORT std::int32_t LOAD_GetSearchPath(const char** paths);
QEL_EXPORT std::int32_t LOAD_SetLabelRange(std::uint32_t word);
QEL_EXPORT std::int32_t LOAD_GetLabelRange(std::uint32_t* word);

// --- functions (1562, 1568) --------------------------------------------------
QEL_EXPORT const char* LOAD_GetFUNCname(const char* unit, std::int32_t mode);
QEL_EXPORT std::int32_t LOAD_GetFuncInfo(const char** name, std::uint32_t* start,
                                         std::uint32_t* end, std::int32_t mode);
QEL_EXPORT std::int32_t LOAD_AddrInFunc(std::uint32_t address, const char** function,
                                        const char** file, std::uint16_t* line);
QEL_EXPORT std::int32_t LOAD_GetFUNCinfo(const char* unit, const char* function,
                                         const char** file, std::uint16_t* line);
QEL_EXPORT std::int32_t LOAD_FuncIn2(const char* unit, const char* function,
                                     std::uint32_t* address);

// --- sections (1569); both spare texts are always empty -------------------------
QEL_EXPORT std::int32_t LOAD_GetSecInfo(const char** name, const char** objectName,
                                        const char** attributes, std::uint32_t* start,
                                        std::uint32_t* size, const char** spare1,
                                        const char** spare2, std::int32_t mode);

// --- memory upload: start and end inclusive; 1 also after Cancel -------------------
QEL_EXPORT std::int32_t LOAD_UploadMot(std::uint32_t start, std::uint32_t end, const char* path);
QEL_EXPORT std::int32_t LOAD_UploadHex(std::uint32_t start, std::uint32_t end, const char* path);
QEL_EXPORT std::int32_t LOAD_UploadBin(std::uint32_t start, std::uint32_t end, const char* path);
}
